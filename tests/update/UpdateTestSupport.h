#pragma once
// Helpers of the update tests: a real HTTP server on 127.0.0.1 with scripted answers, result pages in the layout
// the parser reads, and waiting without fixed sleeps.

#include "data/DBConnection.h"
#include "data/DateValue.h"
#include "data/KQXSRecord.h"
#include "tests/TestSupport.h"

#include <SQLiteCpp/Database.h>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace morvanel::test {

// Polls the condition every few milliseconds until it holds or the time is up; returns whether it held.
inline bool WaitUntil(const std::function<bool()>& ACondition,
                      std::chrono::milliseconds ATimeout = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + ATimeout;
    while (!ACondition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// What the server saw of one request.
struct TSeenRequest
{
    int Source = 0;      // 1, 2 or 3 by the address's shape; 0 for any other path
    TDateValue Date = 0; // the day the address names; 0 when it names none
    std::string Path;
    httplib::Params Params;
    httplib::Headers Headers;
};

// "dd/mm/yyyy" and "dd-mm-yyyy" of a record's Ngay ('yyyy-mm-dd').
inline std::string ShownDay(const TKQXSRecord& ARecord, char ASeparator = '/')
{
    const std::string& n = ARecord.Ngay;
    return n.substr(8, 2) + ASeparator + n.substr(5, 2) + ASeparator + n.substr(0, 4);
}

// A result page of the first website: the day's table with its date cell, then the 27 prizes in draw order, one
// div each, from the special prize's cell on, with enough around them to make the page longer than 1000
// characters.
inline std::string MakeResultPage(const TKQXSRecord& ARecord)
{
    std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Kết quả xổ số miền Bắc " +
                       ARecord.Ngay + "</title></head><body>\n<!-- " + std::string(600, '-') + " -->\n";
    page += "<table class=\"bkqmienbac\"><tr><td><table class=\"bkqtinhmienbac\"><tr><td class=\"ngay\">"
            "<a href=\"/ket-qua-xo-so/" +
            ShownDay(ARecord, '-') + ".html\">" + ShownDay(ARecord) + "</a></td></tr>\n<tr>";
    static const char* kCells[] = {"giaidb", "giai1", "giai2", "giai3", "giai4", "giai5", "giai6", "giai7"};
    static const int kCounts[] = {1, 1, 2, 6, 4, 6, 3, 4};
    std::size_t k = 0;
    for (int g = 0; g < 8; ++g) {
        page += std::string("<td class=\"") + kCells[g] + "\">";
        for (int i = 0; i < kCounts[g]; ++i) {
            page += "<div>" + ARecord.*kPrizes[k++].Field + "</div>";
        }
        page += "</td>\n";
    }
    page += "</tr></table></td></tr></tbody></table>\n<p>Xem thêm kết quả các ngày trước.</p></body></html>\n";
    return page;
}

// A per-day page of the second website: the northern block headed by its day link, prizes by element id.
inline std::string MakeSite2Page(const TKQXSRecord& ARecord)
{
    static const char* kIds[] = {"DB", "1", "2", "3", "4", "5", "6", "7"};
    static const int kCounts[] = {1, 1, 2, 6, 4, 6, 3, 4};
    const std::string dmy = ShownDay(ARecord);
    std::string page = "<!DOCTYPE html><html lang=vi><head><meta charset=utf-8><title>XSMB " + dmy +
                       "</title></head><body>\n<!-- " + std::string(600, '-') +
                       " -->\n<h3 class=site-link>"
                       "<a title=\"XSMB " +
                       dmy + "\" href=/xsmb-" + ShownDay(ARecord, '-') + ".html>XSMB " + dmy +
                       "</a></h3>\n<table class=table-result><tbody>\n";
    std::size_t k = 0;
    for (int g = 0; g < 8; ++g) {
        page += std::string("<tr><td>") + kIds[g] + "<td>";
        for (int i = 0; i < kCounts[g]; ++i, ++k) {
            page += std::string("<span id=mb_prize_") + kIds[g] + "_item" + std::to_string(i) + ">" +
                    ARecord.*kPrizes[k].Field + "</span> ";
        }
        page += "\n";
    }
    return page + "</table>\n</body></html>\n";
}

// A per-day page of the third website: one table.result headed by its day link, rows named by their first cell.
inline std::string MakeSite3Page(const TKQXSRecord& ARecord)
{
    static const char* kNames[] = {"ĐB", "G1", "G2", "G3", "G4", "G5", "G6", "G7"};
    static const int kCounts[] = {1, 1, 2, 6, 4, 6, 3, 4};
    const std::string& n = ARecord.Ngay;
    const std::string link = "/xsmb/ngay-" + std::to_string(std::stoi(n.substr(8, 2))) + "-" +
                             std::to_string(std::stoi(n.substr(5, 2))) + "-" + n.substr(0, 4);
    std::string page = "<!DOCTYPE html><html lang=\"vi\"><head><meta charset=\"utf-8\"><title>XSMB</title></head>"
                       "<body>\n<!-- " +
                       std::string(600, '-') + " -->\n<h2><a href=\"/xsmb\">XSMB</a> <a href=\"" + link + "\"> ngày " +
                       n.substr(8, 2) + "/" + n.substr(5, 2) + "</a></h2>\n<table class=\"result\" id=\"MB0\">\n";
    std::size_t k = 0;
    for (int g = 0; g < 8; ++g) {
        page += std::string("<tr><td>") + kNames[g] + "</td><td>" + (g == 0 ? "<em>" : "<p>");
        for (int i = 0; i < kCounts[g]; ++i, ++k) {
            page += (i > 0 ? " " : "") + ARecord.*kPrizes[k].Field;
        }
        page += std::string(g == 0 ? "</em>" : "</p>") + "</td></tr>\n";
    }
    return page + "</table>\n</body></html>\n";
}

// The page of the record in the structure of source ASource (1..3).
inline std::string MakeSourcePage(int ASource, const TKQXSRecord& ARecord)
{
    return ASource == 1 ? MakeResultPage(ARecord) : ASource == 2 ? MakeSite2Page(ARecord) : MakeSite3Page(ARecord);
}

// An HTTP server on a loopback address (127.0.0.1 unless told) at a free port, answering every GET with the installed
// handler (404 without one). Handlers run on the server's threads.
class TScriptedServer
{
public:
    using THandler = std::function<void(const TSeenRequest&, httplib::Response&)>;

    // AAddress: a loopback address to listen on; another one (127.0.0.2) is another website on the same machine.
    explicit TScriptedServer(std::string AAddress = "127.0.0.1") : FAddress(std::move(AAddress))
    {
        // More handlers than the most requests the updater may have under way at once (16), so that a test can
        // hold them all at the gate and count them.
        FServer.new_task_queue = [] { return new httplib::ThreadPool(24); };
        FServer.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            TSeenRequest seen = Describe(request);
            THandler handler;
            {
                std::lock_guard<std::mutex> guard(FMutex);
                FSeen.push_back(seen);
                handler = FHandler;
                ++FInFlight;
                FMaxInFlight = std::max(FMaxInFlight, FInFlight);
            }
            if (handler) {
                handler(seen, response);
            } else {
                response.status = 404;
            }
            std::lock_guard<std::mutex> guard(FMutex);
            --FInFlight;
        });
        FPort = FServer.bind_to_any_port(FAddress);
        FThread = std::thread([this] { FServer.listen_after_bind(); });
        WaitUntil([this] { return FServer.is_running(); });
    }

    ~TScriptedServer()
    {
        OpenGate();
        FServer.stop();
        FThread.join();
    }

    TScriptedServer(const TScriptedServer&) = delete;
    TScriptedServer& operator=(const TScriptedServer&) = delete;

    std::string Base() const { return "http://" + FAddress + ":" + std::to_string(FPort); }
    int Port() const { return FPort; }

    void SetHandler(THandler AHandler)
    {
        std::lock_guard<std::mutex> guard(FMutex);
        FHandler = std::move(AHandler);
    }

    std::vector<TSeenRequest> Seen() const
    {
        std::lock_guard<std::mutex> guard(FMutex);
        return FSeen;
    }
    int SeenCount() const
    {
        std::lock_guard<std::mutex> guard(FMutex);
        return static_cast<int>(FSeen.size());
    }
    int MaxInFlight() const
    {
        std::lock_guard<std::mutex> guard(FMutex);
        return FMaxInFlight;
    }

    // A gate that handlers may wait at: closed, WaitAtGate blocks until OpenGate (or the server goes).
    void CloseGate()
    {
        std::lock_guard<std::mutex> guard(FMutex);
        FGateOpen = false;
    }
    void OpenGate()
    {
        {
            std::lock_guard<std::mutex> guard(FMutex);
            FGateOpen = true;
        }
        FGate.notify_all();
    }
    void WaitAtGate()
    {
        std::unique_lock<std::mutex> lock(FMutex);
        FGate.wait(lock, [this] { return FGateOpen; });
    }

private:
    static TSeenRequest Describe(const httplib::Request& request)
    {
        TSeenRequest seen;
        seen.Path = request.path;
        seen.Params = request.params;
        seen.Headers = request.headers;
        int y = 0;
        int m = 0;
        int d = 0;
        if (request.path == "/tra-cuu-ket-qua-xo-so.html") {
            seen.Source = 1;
            auto get = [&](const char* key) {
                auto it = request.params.find(key);
                return it == request.params.end() ? 0 : std::atoi(it->second.c_str());
            };
            d = get("ngay");
            m = get("thang");
            y = get("nam");
        } else if (std::sscanf(request.path.c_str(), "/xsmb-%2d-%2d-%4d.html", &d, &m, &y) == 3) {
            seen.Source = 2;
        } else if (std::sscanf(request.path.c_str(), "/xsmb/ngay-%d-%d-%d", &d, &m, &y) == 3) {
            seen.Source = 3;
        }
        TDateValue date = 0;
        if (seen.Source != 0 && TryEncodeDate(y, m, d, date)) {
            seen.Date = date;
        }
        return seen;
    }

    std::string FAddress;
    httplib::Server FServer;
    std::thread FThread;
    int FPort = 0;
    mutable std::mutex FMutex;
    std::condition_variable FGate;
    bool FGateOpen = true;
    THandler FHandler;
    std::vector<TSeenRequest> FSeen;
    int FInFlight = 0;
    int FMaxInFlight = 0;
};

// The draw a test server publishes for a day: the same for a day whichever test or program asks.
inline TKQXSRecord PublishedDraw(TDateValue day)
{
    return MakeRandomDays(day, 1, static_cast<unsigned>(day))[0];
}

// A page of the website's size that holds no result at all.
inline std::string JunkPage()
{
    return "<html><body><h1>Trang đang bảo trì</h1>" + std::string(3000, 'x') + "</body></html>";
}

// The row stored for a day, read back through the connection.
inline std::optional<TKQXSRecord> StoredDay(TDBConnection& connection, TDateValue day)
{
    std::optional<TKQXSRecord> out;
    connection.Use([&](SQLite::Database& db) {
        SQLite::Statement q(db, "SELECT * FROM RODA WHERE Ngay = :Ngay");
        q.bind(":Ngay", DateToNgayText(day));
        if (q.executeStep()) {
            TKQXSRecord r;
            r.Ngay = q.getColumn("Ngay").getString();
            r.NgayDate = day;
            r.Thu = q.getColumn("Thu").getString();
            for (const TPrizeInfo& p : kPrizes) {
                r.*p.Field = q.getColumn(std::string(p.Column).c_str()).getString();
            }
            out = r;
        }
    });
    return out;
}

} // namespace morvanel::test

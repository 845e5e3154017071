// The page fetcher against a real HTTP server on 127.0.0.1.

#include "tests/TestSupport.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/DebugChannel.h"
#include "update/KQXSFetcher.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

namespace morvanel {
namespace {

using test::MakeRecord;
using test::MakeResultPage;
using test::TScriptedServer;
using test::TSeenRequest;

// Compresses with zlib: gzip framing, or the zlib framing HTTP calls "deflate".
std::string Compress(const std::string& text, bool gzip)
{
    // windowBits 15 gives the zlib framing; adding 16 makes zlib write a gzip header and trailer
    // instead; memory level 8 is zlib's default.
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is the worst-case size of the compressed text, plus 32 bytes of margin, so a
    // single deflate call with Z_FINISH has room to end the stream; total_out then trims the
    // buffer to what was written.
    std::string out(deflateBound(&zs, static_cast<uLong>(text.size())) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// The fixture points every source at the one scripted server, with a 2 s timeout, three attempts
// per source and 10 ms between attempts; tests change these where they need to.
class FetcherTest : public ::testing::Test
{
protected:
    FetcherTest()
    {
        for (int i = 0; i < TKQXSFetcher::kSourceCount; ++i) {
            FFetcher.SetSourceBase(i, FServer.Base());
        }
        FFetcher.SetTimeoutMs(2000);
        FFetcher.SetRetryCount(3);
        FFetcher.SetRetryDelayMs(10);
    }

    // The reason of the last source tried, when no source gave the day.
    std::string FetchError()
    {
        // Reasons has one entry per source that failed, so back() is the last source tried, source
        // 3 when all fail.
        const TFetchedRecord r = FFetcher.FetchRecord(FDay);
        if (r.Ok) {
            return "<no error>";
        }
        return r.Reasons.empty() ? std::string() : r.Reasons.back();
    }

    // Why each source failed, in order; empty when one gave the day.
    std::vector<std::string> FetchReasons()
    {
        const TFetchedRecord r = FFetcher.FetchRecord(FDay);
        return r.Ok ? std::vector<std::string>() : r.Reasons;
    }

    TQuietDebugChannel FQuiet; // keeps the fetcher's lines off the test's output
    const TDateValue FDay = EncodeDate(2024, 1, 5);
    // A result page for FDay with fill '7', the page the handlers serve when a fetch should
    // succeed.
    const std::string FPage = MakeResultPage(MakeRecord(EncodeDate(2024, 1, 5), '7'));
    // Declared after what its handlers use, so that it stops (and waits for them) before that goes.
    TScriptedServer FServer;
    // Declared after FServer, the fetcher is destroyed before the server stops.
    TKQXSFetcher FFetcher;
};

// Source 1 answers 500 every time and the others serve their own page format, so the fetch should
// succeed on source 2, with only source 1's failure kept in Reasons.
TEST_F(FetcherTest, FiveHundredThreeTimesFallsOverToSourceTwo)
{
    FServer.SetHandler([&](const TSeenRequest& r, httplib::Response& res) {
        if (r.Source == 1) {
            res.status = 500;
        } else {
            res.set_content(test::MakeSourcePage(r.Source, MakeRecord(FDay, '7')), "text/html; charset=utf-8");
        }
    });
    const TFetchedRecord fetched = FFetcher.FetchRecord(FDay);
    EXPECT_TRUE(fetched.Ok);
    EXPECT_EQ(fetched.Source, 2);
    EXPECT_EQ(fetched.Reasons,
              (std::vector<std::string>{
                  "source 1: Download failed after 3 attempts. Last error: HTTP 500: Internal Server Error"}));

    const auto seen = FServer.Seen();
    // Four requests: three attempts at source 1 and one at source 2; source 3 is never asked.
    ASSERT_EQ(seen.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[static_cast<std::size_t>(i)].Source, 1);
    }
    EXPECT_EQ(seen[3].Source, 2);
    // Every attempt asks source 1's address of the day.
    const httplib::Params day1{{"mien", "2"}, {"thu", "0"}, {"ngay", "5"}, {"thang", "1"}, {"nam", "2024"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[static_cast<std::size_t>(i)].Path, "/tra-cuu-ket-qua-xo-so.html");
        EXPECT_EQ(seen[static_cast<std::size_t>(i)].Params, day1);
    }

    // The three request headers, and both encodings announced.
    const httplib::Headers& h = seen[0].Headers;
    // Gives the header's value, or an empty string when it was not sent, so a missing header fails
    // the checks below.
    auto header = [&](const char* name) {
        auto it = h.find(name);
        return it == h.end() ? std::string() : it->second;
    };
    EXPECT_EQ(header("User-Agent"), "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                                    "Chrome/120.0.0.0 Safari/537.36");
    EXPECT_EQ(header("Accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8");
    EXPECT_EQ(header("Accept-Language"), "vi-VN,vi;q=0.9,en;q=0.8");
    EXPECT_NE(header("Accept-Encoding").find("gzip"), std::string::npos);
    EXPECT_NE(header("Accept-Encoding").find("deflate"), std::string::npos);
}

// The size rule counts characters, not bytes, and needs more than 1000: 1000 'a' are refused, 1001
// pass, and 1000 three-byte characters (3000 bytes) are refused, the message showing 1000 in both
// refused cases.
TEST_F(FetcherTest, PageMustBeLongerThanOneThousandCharacters)
{
    struct TCase
    {
        std::string Body;
        bool Accepted;
        const char* Note;
    };
    std::string vietnamese;
    // Stops at exactly 3000 bytes, that is 1000 copies of the three-byte character.
    while (vietnamese.size() < 1000 * 3) {
        vietnamese += "ế"; // three bytes, one character
    }
    const TCase cases[] = {
        {std::string(1000, 'a'), false, "1000 characters"},
        {std::string(1001, 'a'), true, "1001 characters"},
        {vietnamese, false, "1000 characters in 3000 bytes"},
    };
    // One attempt per source keeps each case to three requests; FetchError gives source 3's
    // reason, the last tried.
    FFetcher.SetRetryCount(1);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Note);
        FServer.SetHandler([&](const TSeenRequest&, httplib::Response& res) { res.set_content(c.Body, "text/html"); });
        const std::string error = FetchError();
        if (c.Accepted) {
            // Downloaded, then refused by the page reader, not by its size.
            EXPECT_EQ(error.find("Download failed"), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, "source 3: Download failed after 1 attempts. Last error: Response too small: 1000 bytes");
        }
    }
}

TEST_F(FetcherTest, GzipAndDeflateBodiesAreDecoded)
{
    // Each compressed page is under 1000 bytes, so it passes the size rule only once decoded;
    // matching G7_4 shows the page was decoded and read.
    for (const bool gzip : {true, false}) {
        SCOPED_TRACE(gzip ? "gzip" : "deflate");
        const std::string encoded = Compress(FPage, gzip);
        ASSERT_LT(encoded.size(), 1000u); // only the decoded text is long enough
        FServer.SetHandler([&](const TSeenRequest&, httplib::Response& res) {
            res.set_header("Content-Encoding", gzip ? "gzip" : "deflate");
            // Not a text type, so that the server does not compress it a second time.
            res.set_content(encoded, "application/octet-stream");
        });
        const TFetchedRecord fetched = FFetcher.FetchRecord(FDay);
        EXPECT_TRUE(fetched.Ok);
        EXPECT_EQ(fetched.Record.G7_4, MakeRecord(FDay, '7').G7_4);
    }
}

// 5000 'x' announced as gzip cannot be decoded; each of the three sources must report it as a
// download failure under its own number.
TEST_F(FetcherTest, BrokenBodiesFailAsNetworkErrorsOrAreDecodedLeniently)
{
    FFetcher.SetRetryCount(1);
    // A gzip stream that is not one.
    FServer.SetHandler([&](const TSeenRequest&, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(std::string(5000, 'x'), "application/octet-stream");
    });
    const std::vector<std::string> broken = FetchReasons();
    ASSERT_EQ(broken.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const std::string start =
            "source " + std::to_string(i + 1) + ": Download failed after 1 attempts. Last error: ";
        // rfind with position 0 returns 0 only when the reason starts with the expected text.
        EXPECT_EQ(broken[static_cast<std::size_t>(i)].rfind(start, 0), 0u) << broken[static_cast<std::size_t>(i)];
    }

    // Invalid UTF-8 is replaced, not refused: 1001 bytes of which none is valid still make 1001 characters, a
    // download long enough for the page readers (which then find no day in it).
    FServer.SetHandler(
        [&](const TSeenRequest&, httplib::Response& res) { res.set_content(std::string(1001, '\xFF'), "text/html"); });
    // Every source now downloads the body and finds no day in it, so none of the three reasons is
    // a download failure.
    const std::vector<std::string> replaced = FetchReasons();
    ASSERT_EQ(replaced.size(), 3u);
    for (const std::string& reason : replaced) {
        EXPECT_EQ(reason.find("Download failed"), std::string::npos) << reason;
    }
}

// The call counter is shared by all sources: with two attempts each, source 1 gets calls 0 and 1,
// source 2 calls 2 and 3, source 3 calls 4 and 5, so every source's second attempt gets the broken
// gzip body and its "too small" first error must not be the one reported.
TEST_F(FetcherTest, LastErrorIsThatOfTheLastAttempt)
{
    FFetcher.SetRetryCount(2);
    std::atomic<int> calls{0};
    FServer.SetHandler([&](const TSeenRequest&, httplib::Response& res) {
        if (calls++ % 2 == 0) {
            res.set_content("small", "text/html");
        } else {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(std::string(2000, 'x'), "application/octet-stream");
        }
    });
    const std::string error = FetchError();
    EXPECT_EQ(error.find("Response too small"), std::string::npos) << error;
    EXPECT_NE(error.find("Download failed after 2 attempts. Last error: "), std::string::npos) << error;
}

// A server started and destroyed inside the block leaves a port with nothing listening, so every
// attempt at every source has its connection refused.
TEST_F(FetcherTest, RefusedConnectionFailsEverySource)
{
    int closedPort = 0;
    {
        TScriptedServer gone;
        closedPort = gone.Port();
    }
    for (int i = 0; i < TKQXSFetcher::kSourceCount; ++i) {
        FFetcher.SetSourceBase(i, "http://127.0.0.1:" + std::to_string(closedPort) + "/");
    }
    FFetcher.SetRetryCount(2);
    const std::vector<std::string> reasons = FetchReasons();
    ASSERT_EQ(reasons.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const std::string& reason = reasons[static_cast<std::size_t>(i)];
        EXPECT_EQ(
            reason.rfind("source " + std::to_string(i + 1) + ": Download failed after 2 attempts. Last error: ", 0), 0u)
            << reason;
        // "onnect" matches both "Connect" and "connect", whichever the client's message uses.
        EXPECT_NE(reason.find("onnect"), std::string::npos) << reason;
    }
}

// The handler waits at the closed gate, so no answer comes within 150 ms; opening the gate after
// the fetch returns lets the waiting handler finish before the server stops.
TEST_F(FetcherTest, ResponseSlowerThanTheTimeoutFails)
{
    FFetcher.SetTimeoutMs(150);
    FFetcher.SetRetryCount(1);
    FServer.CloseGate();
    FServer.SetHandler([&](const TSeenRequest&, httplib::Response& res) {
        FServer.WaitAtGate();
        res.set_content(FPage, "text/html");
    });
    const std::string error = FetchError();
    FServer.OpenGate();
    EXPECT_NE(error.find("Download failed after 1 attempts. Last error: "), std::string::npos) << error;
    EXPECT_NE(error.find("timed out"), std::string::npos) << error;
}

// With no handler set, the tests expect every request to get 404: nine requests, three per source,
// where seen[0], seen[3] and seen[6] are the first attempts of sources 1, 2 and 3, each naming the
// day its own way, with zero-padded or plain day and month.
TEST_F(FetcherTest, NotFoundEverywhereNestsTheMessagesAndNamesEachSourcesDay)
{
    EXPECT_EQ(FetchError(), "source 3: Download failed after 3 attempts. Last error: HTTP 404: Not Found");
    const auto seen = FServer.Seen();
    ASSERT_EQ(seen.size(), 9u);
    EXPECT_EQ(seen[0].Params.find("ngay")->second, "5");
    EXPECT_EQ(seen[0].Params.find("thang")->second, "1");
    EXPECT_EQ(seen[0].Params.find("nam")->second, "2024");
    EXPECT_EQ(seen[3].Path, "/xsmb-05-01-2024.html");
    EXPECT_EQ(seen[6].Path, "/xsmb/ngay-5-1-2024");
}

// Requests are the retry count times the three sources; zero attempts sends nothing and leaves the
// last error empty. A fresh server per case makes Seen count only that case.
TEST_F(FetcherTest, RetryCountAndPauseEdges)
{
    struct TCase
    {
        int RetryCount;
        int RetryDelayMs;
        std::size_t Requests;
        const char* Error;
    };
    const TCase cases[] = {
        {0, 10, 0, "source 3: Download failed after 0 attempts. Last error: "},
        {1, 10, 3, "source 3: Download failed after 1 attempts. Last error: HTTP 404: Not Found"},
        // A negative pause counts as 0 instead of hanging.
        {2, -5, 6, "source 3: Download failed after 2 attempts. Last error: HTTP 404: Not Found"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.RetryCount);
        TScriptedServer server;
        for (int i = 0; i < TKQXSFetcher::kSourceCount; ++i) {
            FFetcher.SetSourceBase(i, server.Base());
        }
        FFetcher.SetRetryCount(c.RetryCount);
        FFetcher.SetRetryDelayMs(c.RetryDelayMs);
        EXPECT_EQ(FetchError(), c.Error);
        EXPECT_EQ(server.Seen().size(), c.Requests);
    }
}

// Eight threads each need two requests, source 1's 503 then source 2's page, so 16 in all; the 60
// ms sleep makes them overlap, and since every source is the same host the server must never see
// more than three at once.
TEST_F(FetcherTest, CallsAtTheSameTimeKeepToTheLimitPerWebsite)
{
    // Source 1 fails once per day, so the calls also meet while retrying and falling over.
    FServer.SetHandler([&](const TSeenRequest& r, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        if (r.Source == 1) {
            res.status = 503;
        } else {
            res.set_content(test::MakeSourcePage(r.Source, MakeRecord(FDay, '7')), "text/html");
        }
    });
    FFetcher.SetRetryCount(1);
    FFetcher.SetMaxPerHost(3);
    std::vector<std::thread> threads;
    std::atomic<int> fetched{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            if (FFetcher.FetchRecord(FDay).Ok) {
                ++fetched;
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(fetched, 8);
    EXPECT_EQ(FServer.MaxInFlight(), 3);
    EXPECT_EQ(FServer.SeenCount(), 8 * 2);
}

TEST_F(FetcherTest, RequestsThatFailOrAreCancelledGiveBackTheirPlace)
{
    // With one place per website, a place not given back would keep every later request waiting for it: the request
    // after each failure gives up (and fails the test) only when the watchdog says so, instead of hanging.
    std::atomic<bool> giveUp{false};
    // Waits until 60 s pass or the jthread is stopped when the test ends, then sets giveUp, which
    // is the cancel flag of each follow-up fetch, so a place never given back fails the test
    // instead of hanging it.
    std::jthread watchdog([&](std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any woken;
        std::unique_lock lock(mutex);
        // The predicate is always false, so the wait ends only on timeout or a stop request.
        woken.wait_for(lock, stop, std::chrono::seconds(60), [] { return false; });
        giveUp = true;
    });
    enum TAnswer {
        Page,
        ServerError,
        TooLarge,
        OtherWebsite,
        CancelledWhileUnderWay,
    };
    std::atomic<int> answer{Page};
    std::atomic<bool> cancel{false};
    FServer.SetHandler([&](const TSeenRequest&, httplib::Response& res) {
        switch (answer.load()) {
        case ServerError:
            res.status = 500;
            break;
        case TooLarge:
            // A 6 MiB body, which the fetcher is expected to refuse as too large.
            res.set_content(std::string(6 * 1024 * 1024, 'x'), "text/html");
            break;
        case OtherWebsite:
            res.status = 302;
            // The .invalid name is reserved never to resolve; the redirect is expected to be
            // refused for leaving the website.
            res.set_header("Location", "http://other.invalid/");
            break;
        // Raises the fetch's cancel flag while its request is still under way, then holds the
        // answer 300 ms longer.
        case CancelledWhileUnderWay:
            cancel = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            res.status = 500;
            break;
        default:
            res.set_content(FPage, "text/html");
        }
    });
    FFetcher.SetMaxPerHost(1);
    FFetcher.SetRetryCount(1);
    const std::pair<const char*, TAnswer> cases[] = {
        {"server error", ServerError},
        {"page too large", TooLarge},
        {"redirect to another website", OtherWebsite},
        {"cancelled while under way", CancelledWhileUnderWay},
    };
    for (const auto& [name, failure] : cases) {
        SCOPED_TRACE(name);
        answer = failure;
        cancel = false;
        // Each failure must give back the single place, so the next fetch of the page gets it and
        // succeeds.
        EXPECT_FALSE(FFetcher.FetchRecord(FDay, 1, &cancel).Ok);
        answer = Page;
        const TFetchedRecord next = FFetcher.FetchRecord(FDay, 1, &giveUp);
        // Cancelled on the follow-up means the watchdog gave up while it still waited for a place.
        EXPECT_TRUE(next.Ok) << (next.Cancelled ? "still waiting for a place" : "");
    }
}

// The other server serves the page but must never be asked: a redirect leaving the website is
// refused before it is followed.
TEST_F(FetcherTest, RedirectsAreFollowedWithinTheWebsiteOnly)
{
    TScriptedServer other;
    other.SetHandler([&](const TSeenRequest&, httplib::Response& res) { res.set_content(FPage, "text/html"); });
    struct TCase
    {
        const char* Name;
        int Hops;          // redirects before the page, on the same website
        bool ToOtherHost;  // the first redirect goes to another website instead
        const char* Error; // nullptr: the page is read
    };
    const TCase cases[] = {
        {"one hop", 1, false, nullptr},
        {"five hops", 5, false, nullptr},
        {"six hops", 6, false, "more than 5 redirects"},
        {"another website", 1, true, "redirected to another host (localhost:"},
    };
    FFetcher.SetRetryCount(1);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FServer.SetHandler([&](const TSeenRequest& r, httplib::Response& res) {
            // A path "/hopN" is hop N and any other path hop 0; below Hops the handler redirects
            // to hop N + 1, or to the other server when ToOtherHost, so five hops are followed and
            // a sixth is refused.
            const int hop = r.Path.rfind("/hop", 0) == 0 ? std::stoi(r.Path.substr(4)) : 0;
            if (hop < c.Hops) {
                res.status = 302;
                res.set_header("Location", c.ToOtherHost ? "http://localhost:" + std::to_string(other.Port()) + "/"
                                                         : "/hop" + std::to_string(hop + 1));
            } else {
                res.set_content(FPage, "text/html");
            }
        });
        const TFetchedRecord fetched = FFetcher.FetchRecord(FDay);
        if (c.Error) {
            EXPECT_FALSE(fetched.Ok);
            ASSERT_FALSE(fetched.Reasons.empty());
            EXPECT_NE(fetched.Reasons.front().find(c.Error), std::string::npos) << fetched.Reasons.front();
        } else {
            EXPECT_TRUE(fetched.Ok) << (fetched.Reasons.empty() ? "" : fetched.Reasons.front());
            EXPECT_EQ(fetched.Source, 1);
        }
    }
    // No case, even the one redirected to it, may reach the other server.
    EXPECT_EQ(other.SeenCount(), 0);
}

// Two sources are one website, whose word counts once, when their hosts are one name or resolve to a common
// address; only distinct addresses are two opinions.
TEST(FetcherWebsitesTest, SourcesAreOneWebsiteWhenTheirHostsShareAnAddress)
{
    const struct
    {
        const char* A;
        const char* B;
        bool Same;
    } cases[] = {
        {"http://127.0.0.1:8080", "http://localhost:8080", true},
        {"http://LOCALHOST:1", "https://localhost:2", true}, // one name; ports are not looked at
        {"http://127.0.0.1:1", "http://127.0.0.1:2", true},
        {"http://127.0.0.1:8080", "http://127.0.0.2:8080", false},
        {"http://no-such-host.invalid", "http://127.0.0.1", true}, // cannot tell: never a second opinion
        {"not an address", "http://127.0.0.1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.A) + " and " + c.B);
        // Each pair is checked in both orders, so the answer must not depend on which source comes
        // first.
        EXPECT_EQ(TKQXSFetcher::SameWebsite(c.A, c.B), c.Same);
        EXPECT_EQ(TKQXSFetcher::SameWebsite(c.B, c.A), c.Same);
    }
}

TEST_F(FetcherTest, ProbeTellsWhetherAnyWebsiteAnswers)
{
    // A server destroyed at once leaves a port nobody listens on.
    int closedPort = 0;
    {
        TScriptedServer gone;
        closedPort = gone.Port();
    }
    const std::string closed = "http://127.0.0.1:" + std::to_string(closedPort);
    for (int i = 0; i < TKQXSFetcher::kSourceCount; ++i) {
        // Source 1 gets a host that never resolves and the other two the closed port, so no
        // website can answer.
        FFetcher.SetSourceBase(i, i == 0 ? "http://no-such-host.invalid" : closed);
    }
    EXPECT_FALSE(FFetcher.AnySourceAnswers(std::chrono::milliseconds(1000)));
    // One website that answers, even with nothing but errors, is enough.
    FFetcher.SetSourceBase(2, FServer.Base());
    EXPECT_TRUE(FFetcher.AnySourceAnswers(std::chrono::milliseconds(1000)));
    // The probe only opens a connection, so the live server counts no request.
    EXPECT_EQ(FServer.SeenCount(), 0); // a connection, not a request
}

} // namespace
} // namespace morvanel

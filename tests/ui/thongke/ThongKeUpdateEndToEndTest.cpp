// The start-up update check end to end: the main window on a RODA.db in a temp dir, a result server on 127.0.0.1,
// and a DAVARurezav.ini beside the database that points all three sources at it. The wait's 300 polls run with
// shortened sleeps; the counting (status every 50 polls, t / 10 seconds) is the window's own.

#include "tests/ui/thongke/ThongKeSupport.h"
#include "tests/update/UpdateTestSupport.h"
#include "ui/common/QtSupport.h"
#include "update/DebugChannel.h"

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iostream>
#include <thread>

namespace morvanel::test {
namespace {

using namespace std::chrono_literals;

const QString kCheckStep = "Đang kiểm tra cập nhật RODA...";
const QString kLoadStep = "Đang load dữ liệu RODA...";

// The draws the server publishes from first to last.
std::vector<TKQXSRecord> PublishedDays(TDateValue first, TDateValue last)
{
    std::vector<TKQXSRecord> days;
    for (TDateValue d = first; d <= last; ++d) {
        days.push_back(PublishedDraw(d));
    }
    return days;
}

QStringList Counters(std::initializer_list<int> seconds)
{
    QStringList out;
    for (int s : seconds) {
        out << QString("Kiểm tra cập nhật... (%1 giây)").arg(s);
    }
    return out;
}

// The window fixture (temp dir, fixed today, recorded boxes and statuses), opened with the update check on.
class ThongKeUpdateTest : public ThongKeWindowTest
{
protected:
    // Sources 1..3 on the test server (or on ABase), one attempt each, no pause.
    void WriteSettings(const std::string& ABase = {}, int ATimeoutMs = 20000)
    {
        std::ofstream ini(Dir / "DAVARurezav.ini", std::ios::binary);
        ini << "[HTTP]\nTimeoutMs=" << ATimeoutMs << "\nRetryCount=1\nRetryDelayMs=0\n[Sources]\n";
        for (int i = 1; i <= 3; ++i) {
            ini << "Source" << i << "=" << (ABase.empty() ? Server.Base() : ABase) << "\n";
        }
    }

    // Every day's page on source 1, after the gate (open unless a test closes it).
    void ServePages()
    {
        Server.SetHandler([this](const TSeenRequest& r, httplib::Response& res) {
            Server.WaitAtGate();
            if (r.Source == 1 && r.Date != 0) {
                res.set_content(MakeResultPage(PublishedDraw(r.Date)), "text/html; charset=utf-8");
            } else {
                res.status = 404;
            }
        });
    }

    // RODA.db holding the 61 published days that end ADaysMissing days before today (the update looks back 60
    // days before the newest one for days without a result).
    std::shared_ptr<TDBConnection> MakeHistory(int ADaysMissing)
    {
        const TDateValue last = TodayValue - ADaysMissing;
        return MakeDatabase(Dir.Path(), PublishedDays(last - 60, last));
    }

    // Builds the window with the update check on, the updater's clock at ClockHour of today and shortened sleeps.
    TfrmThongKe& Open()
    {
        TThongKeOptions options;
        options.DataDir = Dir.Path();
        options.Today = [this] { return TodayValue; };
        options.UpdaterClock = [this] { return TodayValue + ClockHour / 24.0; };
        options.OnStatus = [this](const QString& text) {
            Statuses.append(text);
            if (OnStatusHook) {
                OnStatusHook(text);
            }
        };
        options.UpdateSleep = [this](std::chrono::milliseconds interval) {
            EXPECT_EQ(interval, 100ms);
            ++Sleeps;
            if (OnSleepHook) {
                OnSleepHook(Sleeps);
            }
            std::this_thread::sleep_for(PollSleep);
        };
        options.UpdateCancelWait = CancelWait;
        options.SkipUpdateWait = SkipHook;
        Window = std::make_unique<TfrmThongKe>(options);
        Window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        return *Window;
    }

    // The statuses the update check set: after its step text, before the load's.
    QStringList UpdateStatuses() const
    {
        const qsizetype from = Statuses.indexOf(kCheckStep);
        const qsizetype to = Statuses.indexOf(kLoadStep);
        if (from < 0 || to < from) {
            return {"<steps missing>"};
        }
        return Statuses.mid(from + 1, to - from - 1);
    }

    static int CountRows(TDBConnection& connection)
    {
        return connection.Use([](SQLite::Database& db) { return db.execAndGet("SELECT COUNT(*) FROM RODA").getInt(); });
    }

    // Lets the event loop run until the condition holds or the time is up.
    static bool PumpUntil(const std::function<bool()>& ACondition, std::chrono::milliseconds ATimeout = 20s)
    {
        return PumpEventsUntil(ACondition, ATimeout);
    }

    TQuietDebugChannel Quiet; // keeps the updater's lines off the test's output
    TScriptedServer Server;
    double ClockHour = 20.0; // of the updater's clock on TodayValue: today's draw counts as out
    std::chrono::milliseconds PollSleep = 1ms;
    std::chrono::milliseconds CancelWait = 5s;
    std::function<void(const QString&)> OnStatusHook;
    std::function<void(int)> OnSleepHook;
    std::function<bool()> SkipHook;
    int Sleeps = 0;
};

TEST_F(ThongKeUpdateTest, ThreeMissingDaysAreDownloadedBeforeTheLoadAndReachTheStatistics)
{
    MakeHistory(3);
    WriteSettings();
    ServePages();
    // The pages are held back until the counter has shown 10 seconds, as a slow download would be.
    Server.CloseGate();
    OnStatusHook = [this](const QString& text) {
        if (text == Counters({10}).first()) {
            Server.OpenGate();
        }
    };
    PollSleep = 10ms;
    TfrmThongKe& w = Open();

    // The counter runs from 5 in steps of 5 until the download completes, then the new days are announced.
    const QStringList update = UpdateStatuses();
    ASSERT_GE(update.size(), 3) << update.join('|').toStdString();
    EXPECT_EQ(update.mid(0, 2), Counters({5, 10}));
    for (qsizetype i = 2; i + 1 < update.size(); ++i) {
        EXPECT_EQ(update[i], Counters({static_cast<int>(5 * (i + 1))}).first());
    }
    EXPECT_EQ(update.last(), "Đã cập nhật 3 ngày RODA mới");
    EXPECT_TRUE(w.UpdateCompleted());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('|').toStdString();

    // Then the load, which includes the three days.
    EXPECT_EQ(Statuses.mid(Statuses.indexOf(kLoadStep) + 1, 2),
              (QStringList{"Connecting to database...", "Đang load: 0/64 (0.0%)"}));
    EXPECT_EQ(w.StatusText(), "RODA có: 64 ngày (đến 15/06/2024)");
    EXPECT_EQ(w.MemoryManager()->GetOptimizedCount(), 64);
    EXPECT_EQ(w.MemoryManager()->GetLastUpdateDate(), TodayValue);

    std::vector<TDateValue> asked;
    for (const TSeenRequest& r : Server.Seen()) {
        EXPECT_EQ(r.Source, 1);
        asked.push_back(r.Date);
    }
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<TDateValue>{TodayValue - 2, TodayValue - 1, TodayValue}));

    // The statistics for today show today's downloaded result and run over the days before it.
    w.dtpNgayTK->setDate(ToQDate(TodayValue));
    QTest::mouseClick(w.btnThongKe, Qt::LeftButton);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('|').toStdString();
    EXPECT_EQ(w.lblKQ->text(), QString::fromStdString("Kết Quả: " + PublishedDraw(TodayValue).GDB.substr(3, 2)));
    EXPECT_GT(w.grViTri->model()->rowCount(), 0);

    // Shutdown writes the settings back, keeping the sources, and the log tells the story.
    Window.reset();
    const std::string ini = ReadFile(Dir / "DAVARurezav.ini");
    EXPECT_NE(ini.find("Source1=" + Server.Base()), std::string::npos) << ini;
    EXPECT_NE(ini.find("MaxParallelFetches=4"), std::string::npos) << ini;
    const std::string log = ReadFile(Dir / "DAVARurezav.log");
    EXPECT_NE(log.find("Starting missing dates update"), std::string::npos) << log;
    EXPECT_NE(log.find("TKQXSAutoUpdater destroyed"), std::string::npos) << log;
}

// Nothing to download: the completion arrives inside UpdateMissingDates, so the wait never sleeps.
TEST_F(ThongKeUpdateTest, NothingMissingIsReadyBeforeAnySleep)
{
    struct TCase
    {
        const char* Name;
        int DaysMissing;
        double Hour;             // of the updater's clock
        bool UnreadableSettings; // DAVARurezav.ini is a folder
    };
    const TCase cases[] = {
        {"today stored, today's draw out", 0, 20.0, false},
        {"yesterday stored, today's draw not out yet (18:44)", 1, 18.0 + 44.0 / 60.0, false},
        {"settings file unreadable", 0, 20.0, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        std::filesystem::remove_all(Dir / "RODA.db");
        std::filesystem::remove_all(Dir / "DAVARurezav.ini");
        Statuses.clear();
        Messages.clear();
        Sleeps = 0;
        SetUp();
        MakeHistory(c.DaysMissing);
        if (c.UnreadableSettings) {
            std::filesystem::create_directory(Dir / "DAVARurezav.ini");
        } else {
            WriteSettings();
        }
        ServePages();
        ClockHour = c.Hour;
        Open();

        EXPECT_EQ(UpdateStatuses(), QStringList{"Dữ liệu RODA đã sẵn sàng"});
        EXPECT_EQ(Sleeps, 0);
        EXPECT_TRUE(Window->UpdateCompleted());
        EXPECT_EQ(Server.SeenCount(), 0);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('|').toStdString();
        EXPECT_EQ(Window->MemoryManager()->GetOptimizedCount(), 61);
    }
}

// A store that cannot be read is never "ready": the check fails with the reason, and the load after it says so too.
TEST_F(ThongKeUpdateTest, RodaThatCannotBeReadIsAFailureOfTheCheck)
{
    struct TCase
    {
        const char* Name;
        bool Database;   // RODA.db exists
        const char* Sql; // what breaks its table
        QStringList Messages;
        QString Why;
    };
    const TCase cases[] = {
        {"no RODA.db", false, nullptr, {"Không tìm thấy file RODA.db"}, "Database not connected"},
        {"a prize column missing", true, "ALTER TABLE RODA DROP COLUMN G7_4", {}, "no such column: G7_4"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        std::filesystem::remove_all(Dir / "RODA.db");
        Statuses.clear();
        Messages.clear();
        SetUp();
        if (c.Database) {
            auto connection = MakeHistory(3);
            connection->Use([&](SQLite::Database& db) { db.exec(c.Sql); });
        }
        WriteSettings();
        ServePages();
        TfrmThongKe& w = Open();
        EXPECT_EQ(Messages, c.Messages);
        EXPECT_EQ(UpdateStatuses().last(),
                  "Lỗi cập nhật: Missing dates update error: cannot read RODA: " + c.Why + " (xem DAVARurezav.log)");
        EXPECT_NE(w.DAVARurezav(), nullptr);
        EXPECT_EQ(Server.SeenCount(), 0);
        EXPECT_EQ(w.StatusText(), "Load thất bại");
        EXPECT_EQ(std::filesystem::exists(Dir / "RODA.db"), c.Database);
    }
}

// A day that failed long ago stays owed: the start-up asks for it again, and the status line says how many draw
// days are owed and the oldest one until it comes.
TEST_F(ThongKeUpdateTest, DayOwedFarBehindTheNewestIsAskedForAndShownUntilItComes)
{
    const TDateValue hole = TodayValue - 80;
    std::vector<TKQXSRecord> days = PublishedDays(TodayValue - 99, TodayValue);
    days.erase(days.begin() + 19); // TodayValue - 80
    auto connection = MakeDatabase(Dir.Path(), days);
    WriteSettings();
    Server.SetHandler([hole](const TSeenRequest& r, httplib::Response& res) {
        if (r.Date == hole) {
            res.set_content(JunkPage(), "text/html");
        } else {
            res.status = 404;
        }
    });
    TfrmThongKe& w = Open();
    EXPECT_EQ(UpdateStatuses().last(), "Đã cập nhật 0 ngày RODA mới (1 ngày lỗi, xem DAVARurezav.log)");
    const QString owedLine = "RODA có: 99 ngày (đến 15/06/2024) — thiếu 1 ngày quay, cũ nhất 27/03/2024";
    EXPECT_TRUE(Statuses.contains(owedLine)) << Statuses.join('|').toStdString();
    EXPECT_EQ(w.StoreStatusText(), owedLine);
    EXPECT_TRUE(Server.SeenCount() > 0 && Server.Seen().front().Date == hole);
    // The window's own download after the start-up asks for it once more, in vain.
    ASSERT_TRUE(PumpUntil([&] { return w.btnCapNhat->isEnabled() && w.StatusText().startsWith("Đã tải"); }))
        << w.StatusText().toStdString();
    EXPECT_EQ(w.StatusText(), "Đã tải 0/1 ngày — còn thiếu 1 ngày quay, cũ nhất 27/03/2024 (xem DAVARurezav.log)");

    // The website has the day at last: "Cập Nhật" stores it, and nothing is owed any more.
    ServePages();
    QTest::mouseClick(w.btnCapNhat, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return w.StoreStatusText() == "RODA có: 100 ngày (đến 15/06/2024)"; }))
        << w.StoreStatusText().toStdString();
    EXPECT_EQ(w.StatusText(), "Đã tải 1/1 ngày");
    EXPECT_EQ(StoredDay(*connection, hole), PublishedDraw(hole));
}

TEST_F(ThongKeUpdateTest, ServerThatNeverAnswersTimesOutThenTheDaysComeInTheBackground)
{
    auto connection = MakeHistory(3);
    WriteSettings();
    ServePages();
    Server.CloseGate();
    CancelWait = 200ms;
    TfrmThongKe& w = Open();

    QStringList expected = Counters({5, 10, 15, 20, 25, 30});
    expected << "Cập nhật RODA bị timeout";
    EXPECT_EQ(UpdateStatuses().mid(0, expected.size()), expected);
    EXPECT_EQ(Sleeps, 300);
    // The load reads what is stored; the window's own download of the missing days may have begun already (the
    // timeout's cancel breaks the hanging downloads off within the cancel wait).
    EXPECT_TRUE(w.StatusText() == "RODA có: 61 ngày (đến 12/06/2024) — thiếu 3 ngày quay, cũ nhất 13/06/2024" ||
                w.StatusText().startsWith("Đang tải"))
        << w.StatusText().toStdString();
    EXPECT_EQ(w.MemoryManager()->GetOptimizedCount(), 61);

    // The server answers at last: the cancelled update has completed (or completes during a later pump), then the
    // window downloads what is still missing in the background and loads the days when that ends.
    Server.OpenGate();
    ASSERT_TRUE(PumpUntil([&] { return w.UpdateCompleted(); }));
    const auto cancelled = std::find_if(Statuses.begin(), Statuses.end(), [](const QString& s) {
        return s.startsWith("Lỗi cập nhật: Update cancelled. Processed ") &&
               s.endsWith("/3 dates (xem DAVARurezav.log)");
    });
    EXPECT_NE(cancelled, Statuses.end()) << Statuses.join('|').toStdString();
    ASSERT_TRUE(PumpUntil([&] { return w.MemoryManager()->GetOptimizedCount() == 64 && w.btnCapNhat->isEnabled(); }))
        << w.StatusText().toStdString();
    EXPECT_TRUE(w.StatusText().startsWith("Đã tải ") || w.StatusText() == "Dữ liệu RODA đã sẵn sàng")
        << w.StatusText().toStdString();
    EXPECT_EQ(std::count(Statuses.begin(), Statuses.end(), kLoadStep), 1);
}

TEST_F(ThongKeUpdateTest, CompletionDuringThePumpAfterTheLastCounterEndsTheWaitWithoutCancelling)
{
    auto connection = MakeHistory(3);
    WriteSettings();
    ServePages();
    Server.CloseGate();
    // The pages go out during the last sleep; the completion then waits for the pump after "(30 giây)".
    OnSleepHook = [&](int sleeps) {
        if (sleeps == 300) {
            Server.OpenGate();
            ASSERT_TRUE(WaitUntil([&] { return CountRows(*connection) == 64; })); // the days are committed
            std::this_thread::sleep_for(100ms); // the task goes on to hand its completion over
        }
    };
    TfrmThongKe& w = Open();

    QStringList expected = Counters({5, 10, 15, 20, 25, 30});
    expected << "Đã cập nhật 3 ngày RODA mới";
    EXPECT_EQ(UpdateStatuses(), expected); // no timeout: the update was not cancelled
    EXPECT_EQ(w.MemoryManager()->GetOptimizedCount(), 64);
}

// The pages arrive while the user-interface thread waits in the cancel: the task's completion waits for a pump
// that cannot come until the cancel wait runs out. Neither waits for ever; the completion is shown after the
// timeout text, and the load that follows has the days the task stored.
TEST_F(ThongKeUpdateTest, CompletionWaitingWhileTheCancelWaitsIsDeliveredAfterIt)
{
    MakeHistory(3);
    WriteSettings();
    ServePages();
    Server.CloseGate();
    CancelWait = 1s;
    // The last counter comes right before the cancel: the pages go out as it begins.
    OnStatusHook = [this](const QString& text) {
        if (text == "Kiểm tra cập nhật... (30 giây)") {
            Server.OpenGate();
        }
    };
    TfrmThongKe& w = Open();

    const QStringList update = UpdateStatuses();
    ASSERT_EQ(update.size(), 8) << update.join('|').toStdString();
    EXPECT_EQ(update[6], "Cập nhật RODA bị timeout");
    // After the timeout text: the completion waited for the pump that follows the cancel wait.
    EXPECT_TRUE(update[7].startsWith("Lỗi cập nhật: Update cancelled. Processed ")) << update[7].toStdString();
    EXPECT_TRUE(w.UpdateCompleted());
    // The cancel breaks off the downloads under way, so the days done are those whose pages came before it.
    const int processed = update[7].section(' ', 6, 6).section('/', 0, 0).toInt();
    EXPECT_GE(processed, 0);
    EXPECT_EQ(w.MemoryManager()->GetOptimizedCount(), 61 + processed);
}

// Answers that carry no result: the user is told how many days were written and how many failed, nothing is
// stored that no page gave whole, and the load follows.
TEST_F(ThongKeUpdateTest, DaysWithoutAResultAreNotAnnouncedAsNew)
{
    const QString noneRead = "Đã cập nhật 0 ngày RODA mới (3 ngày lỗi, xem DAVARurezav.log)";
    struct TCase
    {
        const char* Name;
        // The answer to a request for the day; empty: nobody listens at the sources' port.
        std::function<void(TDateValue, httplib::Response&)> Answer;
        QString UpdateStatus;
        int NewDays;   // whole days stored
        int EmptyRows; // rows without prizes stored: never, whatever a page held
    };
    const TDateValue today = TodayValue;
    const TCase cases[] = {
        {"500 on every source", [](TDateValue, httplib::Response& res) { res.status = 500; }, noneRead, 0, 0},
        {"tiny page", [](TDateValue, httplib::Response& res) { res.set_content("<html>ok</html>", "text/html"); },
         noneRead, 0, 0},
        {"long page of garbage",
         [](TDateValue, httplib::Response& res) {
             res.set_content(std::string(5000, '~') + "<div>12</div>", "text/html");
         },
         noneRead, 0, 0},
        {"nobody listening", {}, "Lỗi cập nhật: No network: nothing downloaded", 0, 0},
        {"today's page not there yet",
         [today](TDateValue day, httplib::Response& res) {
             if (day == today) {
                 res.status = 404;
             } else {
                 res.set_content(MakeResultPage(PublishedDraw(day)), "text/html");
             }
         },
         "Đã cập nhật 2 ngày RODA mới (1 ngày lỗi, xem DAVARurezav.log)", 2, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        std::filesystem::remove_all(Dir / "RODA.db");
        Statuses.clear();
        Messages.clear();
        SetUp();
        // Up to 3 s of shortened waiting (300 polls of 10 ms): a loaded machine must not turn this into a timeout.
        PollSleep = 10ms;
        auto connection = MakeHistory(3);
        if (c.Answer) {
            WriteSettings();
            Server.SetHandler(
                [answer = c.Answer](const TSeenRequest& r, httplib::Response& res) { answer(r.Date, res); });
        } else {
            // A port that was just free: connections to it are refused.
            int port = 0;
            {
                TScriptedServer gone;
                port = gone.Port();
            }
            WriteSettings("http://127.0.0.1:" + std::to_string(port));
        }
        TfrmThongKe& w = Open();

        EXPECT_TRUE(UpdateStatuses().last().startsWith(c.UpdateStatus)) << UpdateStatuses().last().toStdString();
        if (!c.Answer) { // the window's last line still says that the days are missing and why
            EXPECT_EQ(w.StatusText(), "Không có mạng: 3 ngày RODA chưa tải (bấm \"Cập Nhật\" khi có mạng)");
            // "Cập Nhật" without a network ends with the same words, not with a count of failed days.
            QTest::mouseClick(w.btnCapNhat, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(w.btnCapNhat->isEnabled() && !w.btnDung->isVisible(), 10000);
            EXPECT_EQ(w.StatusText(), "Không có mạng: 3 ngày RODA chưa tải (bấm \"Cập Nhật\" khi có mạng)");
        }
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('|').toStdString();
        EXPECT_EQ(w.MemoryManager()->GetOptimizedCount(), 61 + c.NewDays);
        const int emptyRows = connection->Use(
            [](SQLite::Database& db) { return db.execAndGet("SELECT COUNT(*) FROM RODA WHERE GDB = ''").getInt(); });
        EXPECT_EQ(emptyRows, c.EmptyRows);
        EXPECT_EQ(CountRows(*connection), 61 + c.NewDays + c.EmptyRows);
    }
}

// Closing the window while the update still runs (its download outlasted the start-up's cancel wait): the
// window goes within the cancel wait, nothing the task touches afterwards is freed, and RODA.db stays sound.
TEST_F(ThongKeUpdateTest, ClosingWhileTheUpdateRunsLeavesASoundDatabase)
{
    struct TCase
    {
        const char* Name;
        bool AnswerWhileClosing; // false: the download is still stuck when the window has gone
    };
    for (const TCase& c : {TCase{"pages arrive while closing", true}, TCase{"download stuck past the close", false}}) {
        SCOPED_TRACE(c.Name);
        TearDown();
        std::filesystem::remove_all(Dir / "RODA.db");
        Statuses.clear();
        SetUp();
        MakeHistory(12);
        WriteSettings();
        ServePages();
        Server.CloseGate();
        CancelWait = 1s;
        TfrmThongKe& w = Open();
        // The start-up check timed out; the window's own download of the missing days may have begun already.
        ASSERT_TRUE(w.StatusText().startsWith("RODA có: 61 ngày") || w.StatusText().startsWith("Đang tải"))
            << w.StatusText().toStdString();
        const std::shared_future<void> task = w.DAVARurezav()->LastTask();

        if (c.AnswerWhileClosing) {
            Server.OpenGate();
        }
        w.close();
        const auto closing = std::chrono::steady_clock::now();
        Window.reset();
        const auto closeMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closing).count();
        std::cout << "[ info ] " << c.Name << ": window destroyed in " << closeMs << " ms\n";
        Server.OpenGate();
        ASSERT_EQ(task.wait_for(20s), std::future_status::ready);

        SQLite::Database db((Dir / "RODA.db").string(), SQLite::OPEN_READONLY);
        EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
        // At most the 12 missing days (the window's own download may follow the timed-out check); every stored day
        // is whole and as published.
        const int rows = db.execAndGet("SELECT COUNT(*) FROM RODA").getInt();
        EXPECT_GE(rows, 61);
        EXPECT_LE(rows, 73);
        SQLite::Statement query(db, "SELECT Ngay, GDB, G7_4 FROM RODA");
        while (query.executeStep()) {
            TDateValue day = 0;
            ASSERT_TRUE(TryParseNgayText(query.getColumn(0).getString(), day));
            EXPECT_EQ(query.getColumn(1).getString(), PublishedDraw(day).GDB);
            EXPECT_EQ(query.getColumn(2).getString(), PublishedDraw(day).G7_4);
        }
    }
}

} // namespace
} // namespace morvanel::test

namespace morvanel::test {
namespace {

// "Bỏ qua" on the splash: the window opens on what is stored while the download goes on; its days are loaded and
// the statistics run again when it ends.
TEST_F(ThongKeUpdateTest, SkippingTheWaitOpensOnWhatIsStoredAndLoadsTheDownloadWhenItEnds)
{
    auto connection = MakeHistory(3);
    WriteSettings();
    ServePages();
    Server.CloseGate();
    SkipHook = [this] { return Sleeps >= 2; };
    TfrmThongKe& w = Open();

    EXPECT_EQ(Sleeps, 2); // the wait ended at the press, not at its budget
    EXPECT_TRUE(Statuses.contains("Bỏ qua chờ cập nhật; RODA tiếp tục tải trong nền"))
        << Statuses.join('|').toStdString();
    const int stored = w.MemoryManager()->GetOptimizedCount();
    EXPECT_EQ(stored, CountRows(*connection));
    EXPECT_FALSE(w.btnCapNhat->isEnabled());
    w.dtpNgayTK->setDate(ToQDate(TodayValue));
    QTest::mouseClick(w.btnThongKe, Qt::LeftButton);
    EXPECT_EQ(w.lblKQ->text(), "Kết Quả: --");
    EXPECT_EQ(w.lblNgayCoSo->text(), QString::fromStdString("Cơ sở: " + FormatDateDMY(TodayValue - 3)));

    Server.OpenGate();
    ASSERT_TRUE(PumpUntil([&] { return w.MemoryManager()->GetOptimizedCount() == stored + 3; }));
    ASSERT_TRUE(PumpUntil([&] { return w.StatusText() == "Đã tải 3/3 ngày"; })) << w.StatusText().toStdString();
    EXPECT_TRUE(Statuses.contains("Đang tải: 3/3 ngày")) << Statuses.join('|').toStdString();
    EXPECT_TRUE(w.btnCapNhat->isEnabled());
    // The statistics ran again on the new days: today's result is known now and the base day is yesterday.
    EXPECT_EQ(w.lblKQ->text(), QString::fromStdString("Kết Quả: " + PublishedDraw(TodayValue).GDB.substr(3, 2)));
    EXPECT_EQ(w.lblNgayCoSo->text(), QString::fromStdString("Cơ sở: " + FormatDateDMY(TodayValue - 1)));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('|').toStdString();
}

// "Cập Nhật": the download runs while the window stays usable; the outcome stays in the status line.
TEST_F(ThongKeUpdateTest, CapNhatDownloadsInTheBackgroundAndKeepsTheOutcomeInView)
{
    auto connection = MakeHistory(0);
    WriteSettings();
    ServePages();
    TfrmThongKe& w = Open();
    const int stored = w.MemoryManager()->GetOptimizedCount();
    EXPECT_EQ(stored, CountRows(*connection));

    // Three days later the same window is asked for the missing days.
    TodayValue += 3;
    Server.CloseGate();
    QTest::keyClick(&w, Qt::Key_U, Qt::ControlModifier);
    // Grey, saying why, with "Dừng" beside the status.
    EXPECT_FALSE(w.btnCapNhat->isEnabled());
    EXPECT_EQ(w.btnCapNhat->text(), "Đang tải…");
    EXPECT_TRUE(w.btnDung->isVisible());
    EXPECT_TRUE(w.StatusText().startsWith("Đang tải")) << w.StatusText().toStdString();
    // The window answers while the pages are held back.
    w.edtSoNgayTK->setText("20");
    QTest::mouseClick(w.btnThongKe, Qt::LeftButton);
    EXPECT_GT(w.grViTri->model()->rowCount(), 0);
    QTest::mouseClick(w.btnCapNhat, Qt::LeftButton); // disabled: no second update
    Server.OpenGate();

    ASSERT_TRUE(
        PumpUntil([&] { return w.btnCapNhat->isEnabled() && w.MemoryManager()->GetOptimizedCount() == stored + 3; }));
    ASSERT_TRUE(PumpUntil([&] { return w.StatusText() == "Đã tải 3/3 ngày"; })) << w.StatusText().toStdString();
    EXPECT_EQ(w.btnCapNhat->text(), "Cập Nhật");
    EXPECT_FALSE(w.btnDung->isVisible());
    EXPECT_EQ(Server.Seen().size(), 3U);

    // A failing update names the log.
    TodayValue += 2;
    Server.SetHandler([](const TSeenRequest&, httplib::Response& res) { res.status = 500; });
    QTest::mouseClick(w.btnCapNhat, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return w.btnCapNhat->isEnabled(); }));
    const QString stillOwed = QString::fromStdString("Đã tải 0/2 ngày — còn thiếu 2 ngày quay, cũ nhất " +
                                                     FormatDateDMY(TodayValue - 1) + " (xem DAVARurezav.log)");
    ASSERT_TRUE(PumpUntil([&] { return w.StatusText() == stillOwed; })) << w.StatusText().toStdString();
    EXPECT_EQ(w.MemoryManager()->GetOptimizedCount(), stored + 3);
}

// "Dừng" ends the download between days: the window is free again at once and shows the days already written.
TEST_F(ThongKeUpdateTest, DungStopsTheDownloadAndShowsTheDaysAlreadyWritten)
{
    auto connection = MakeHistory(0);
    WriteSettings();
    Server.SetHandler([](const TSeenRequest& r, httplib::Response& res) {
        std::this_thread::sleep_for(50ms);
        if (r.Source == 1 && r.Date != 0) {
            res.set_content(MakeResultPage(PublishedDraw(r.Date)), "text/html; charset=utf-8");
        } else {
            res.status = 404;
        }
    });
    TfrmThongKe& w = Open();
    const int stored = w.MemoryManager()->GetOptimizedCount();

    const TDateValue firstOwed = TodayValue + 1;
    TodayValue += 40;
    QTest::mouseClick(w.btnCapNhat, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return w.StatusText().startsWith("Đang tải: 5/40"); })) << w.StatusText().toStdString();
    QTest::mouseClick(w.btnDung, Qt::LeftButton);

    EXPECT_TRUE(w.btnCapNhat->isEnabled());
    EXPECT_FALSE(w.btnDung->isVisible());
    // The newest days came first: the oldest is still owed.
    EXPECT_TRUE(w.StatusText().endsWith(
        QString::fromStdString(" ngày quay, cũ nhất " + FormatDateDMY(firstOwed) + " (xem DAVARurezav.log); đã dừng")))
        << w.StatusText().toStdString();
    const int written = CountRows(*connection);
    EXPECT_GT(written, stored);
    EXPECT_LT(written, stored + 40);
    EXPECT_EQ(w.MemoryManager()->GetOptimizedCount(), written);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('|').toStdString();
}

} // namespace
} // namespace morvanel::test

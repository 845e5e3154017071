// The main window and a second program on one RODA.db: morvanel-cli updating the same days while the window's
// start-up check or "Cập Nhật" runs, and another program holding the file's write lock longer than the window's
// writer waits for it. The window runs in this process, offscreen; the others are processes of their own.

#include "tests/ui/thongke/ThongKeSupport.h"
#include "tests/update/ProcessTestSupport.h"
#include "update/DebugChannel.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace morvanel::test {
namespace {

using namespace std::chrono_literals;

class ThongKeTwoProgramsTest : public ThongKeWindowTest
{
protected:
    // RODA.db holding the 61 published days up to ALast; every source of the server publishes every day, each
    // answer held back a little. With ATwoAtOnce the first answer also waits (10 s at most) until a second
    // program asks too, so that however slowly either starts, the two updates overlap.
    void SetUpFiles(TDateValue ALast, bool ATwoAtOnce)
    {
        std::vector<TKQXSRecord> days;
        for (TDateValue d = ALast - 60; d <= ALast; ++d) {
            days.push_back(PublishedDraw(d));
        }
        MakeDatabase(Dir.Path(), days);
        MaxInFlight = 0;
        const auto gateDeadline = std::chrono::steady_clock::now() + 10s;
        Server.SetHandler([this, ATwoAtOnce, gateDeadline](const TSeenRequest& r, httplib::Response& res) {
            const int now = ++InFlight;
            for (int seen = MaxInFlight; now > seen && !MaxInFlight.compare_exchange_weak(seen, now);) {
            }
            while (ATwoAtOnce && MaxInFlight < 2 && std::chrono::steady_clock::now() < gateDeadline) {
                std::this_thread::sleep_for(1ms);
            }
            std::this_thread::sleep_for(15ms);
            --InFlight;
            if (r.Source != 0 && r.Date != 0) {
                res.set_content(MakeSourcePage(r.Source, PublishedDraw(r.Date)), "text/html; charset=utf-8");
            } else {
                res.status = 404;
            }
        });
        std::ofstream ini(Dir / "DAVARurezav.ini", std::ios::binary);
        // One page at a time in each program, so that a second request in flight is the other program's: with
        // its days fetched four at once, one program alone would open the gate and could finish before the other
        // looked.
        ini << "[HTTP]\nTimeoutMs=20000\nRetryCount=1\nRetryDelayMs=0\n[Performance]\nMaxParallelFetches=1\n[Sources]"
               "\n";
        for (int i = 1; i <= 3; ++i) {
            ini << "Source" << i << "=" << Server.Base() << "\n";
        }
    }

    // The window with the start-up check on, the updater's clock at 20:00 of TodayValue (today's draw is out)
    // and the check's 300 polls of 50 ms: room for a loaded machine, and the wait ends when the update does.
    TfrmThongKe& Open()
    {
        TThongKeOptions options;
        options.DataDir = Dir.Path();
        options.Today = [this] { return TodayValue; };
        options.UpdaterClock = [this] { return TodayValue + 20.0 / 24.0; };
        options.OnStatus = [this](const QString& text) { Statuses.append(text); };
        options.UpdateSleep = [](std::chrono::milliseconds) { std::this_thread::sleep_for(50ms); };
        Window = std::make_unique<TfrmThongKe>(options);
        Window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        return *Window;
    }

    // morvanel-cli updating the days from AFrom to today.
    pid_t StartCliUpdate(TDateValue AFrom)
    {
        return StartCli({"update", "--dir", Dir.Path().string(), "--from", DateToNgayText(AFrom), "--to",
                         DateToNgayText(TodayValue)},
                        Dir / "cli.out", Dir / "cli.err");
    }

    // Every day stored in RODA.db is whole and as published; returns how many there are.
    int CheckStoredDays()
    {
        EXPECT_EQ(IntegrityCheck(Dir / "RODA.db"), "ok");
        std::map<TDateValue, TKQXSRecord> published;
        for (TDateValue d = TodayValue - 200; d <= TodayValue; ++d) {
            published.emplace(d, PublishedDraw(d));
        }
        return ExpectStoredDaysAsServed(Dir / "RODA.db", published, {});
    }

    static bool PumpUntil(const std::function<bool()>& ACondition, std::chrono::milliseconds ATimeout = 30s)
    {
        return PumpEventsUntil(ACondition, ATimeout);
    }

    TQuietDebugChannel Quiet; // keeps the updaters' lines off the test's output
    std::atomic<int> InFlight{0};
    std::atomic<int> MaxInFlight{0}; // requests served at once, over one case
    TScriptedServer Server;
};

// morvanel-cli and the window download the same 30 missing days at the same time: both finish, each day is
// stored once and as served, and the window shows all of them.
TEST_F(ThongKeTwoProgramsTest, WindowAndCliUpdatingTheSameDaysAtOnceBothFinish)
{
    const QRegularExpression allStored("^Đã cập nhật \\d+ ngày RODA mới$");
    const QRegularExpression allDownloaded("^Đã tải (\\d+)/\\1 ngày$");
    for (const bool startUp : {true, false}) {
        SCOPED_TRACE(startUp ? "start-up check" : "Cập Nhật");
        TearDown();
        std::filesystem::remove_all(Dir / "RODA.db");
        Statuses.clear();
        SetUp();
        TodayValue = EncodeDate(2024, 6, 15);
        SetUpFiles(startUp ? TodayValue - 30 : TodayValue, true);
        TDateValue firstMissing = TodayValue - 29;
        pid_t cli = -1;
        if (startUp) {
            cli = StartCliUpdate(firstMissing);
            ASSERT_GT(cli, 0);
        }
        TfrmThongKe& w = Open();
        if (startUp) {
            EXPECT_TRUE(w.UpdateCompleted());
            EXPECT_EQ(Statuses.filter(allStored).size(), 1) << Statuses.join('|').toStdString();
            EXPECT_TRUE(w.StatusText().startsWith("RODA có: 91 ngày")) << w.StatusText().toStdString();
        } else {
            // A month later, the window is asked for the missing days while the tool fetches the same ones.
            TodayValue += 30;
            firstMissing = TodayValue - 29;
            cli = StartCliUpdate(firstMissing);
            ASSERT_GT(cli, 0);
            QTest::keyClick(&w, Qt::Key_U, Qt::ControlModifier);
            ASSERT_TRUE(PumpUntil([&] { return w.MemoryManager()->GetOptimizedCount() == 91; }))
                << w.StatusText().toStdString();
            ASSERT_TRUE(PumpUntil([&] { return w.btnCapNhat->isEnabled(); }));
            EXPECT_TRUE(allDownloaded.match(w.StatusText()).hasMatch()) << w.StatusText().toStdString();
        }
        EXPECT_EQ(WaitForExit(cli, 30s), 0) << ReadFile(Dir / "cli.out") << ReadFile(Dir / "cli.err");
        // Both downloaded at the same time (each program fetches one page at a time).
        EXPECT_GE(MaxInFlight, 2);
        EXPECT_EQ(CheckStoredDays(), 91);
        EXPECT_EQ(w.MemoryManager()->GetOptimizedCount(), 91);
        EXPECT_EQ(w.MemoryManager()->GetLastUpdateDate(), TodayValue);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('|').toStdString();
    }
}

// Another program holds RODA.db's write lock for longer than the window's writer waits: "Cập Nhật" says that the
// days failed and stores none; once the file is free, the next "Cập Nhật" stores them.
TEST_F(ThongKeTwoProgramsTest, WindowThatCannotGetTheFileInTimeFailsItsDaysAndGetsThemNextTime)
{
    SetUpFiles(TodayValue, false);
    TfrmThongKe& w = Open();
    ASSERT_EQ(w.MemoryManager()->GetOptimizedCount(), 61);
    TodayValue += 3;

    const pid_t holder = StartProgram(MORVANEL_TEST_HELPER, {"hold-write-lock", (Dir / "RODA.db").string(), "20000"},
                                      Dir / "holder.out", Dir / "holder.err");
    ASSERT_GT(holder, 0);
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(Dir / "holder.out") == "locked\n"; }));
    QTest::mouseClick(w.btnCapNhat, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return w.btnCapNhat->isEnabled(); }));
    EXPECT_EQ(w.StatusText(), QString::fromStdString("Đã tải 0/3 ngày — còn thiếu 3 ngày quay, cũ nhất " +
                                                     FormatDateDMY(TodayValue - 2) + " (xem DAVARurezav.log)"));
    EXPECT_EQ(w.MemoryManager()->GetOptimizedCount(), 61);
    const std::string log = ReadFile(Dir / "DAVARurezav.log");
    EXPECT_NE(log.find("database is locked"), std::string::npos) << log;
    std::ofstream(Dir / "RODA.db.release").put('\n');
    EXPECT_EQ(WaitForExit(holder, 20s), 0) << ReadFile(Dir / "holder.err");
    EXPECT_EQ(CheckStoredDays(), 61);

    QTest::mouseClick(w.btnCapNhat, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return w.MemoryManager()->GetOptimizedCount() == 64; }))
        << w.StatusText().toStdString();
    EXPECT_EQ(w.StatusText(), "Đã tải 3/3 ngày");
    EXPECT_EQ(CheckStoredDays(), 64);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('|').toStdString();
}

} // namespace
} // namespace morvanel::test

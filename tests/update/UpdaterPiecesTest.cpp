// The small pieces under the updater: the dispatcher, the log file's lines, the time stamp, integer settings.

#include "tests/TestSupport.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/Dispatcher.h"
#include "update/UpdaterFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace morvanel {
namespace {

// The worker's two sends each wait for their delivery, and this thread is the one pumping. So the
// first delivery must run with this thread's id, and the exception from the second must come back
// out of the worker's own send.
TEST(QueueDispatcherTest, DeliveriesRunOnThePumpingThreadAndRaiseTheirErrorsInTheSender)
{
    TQueueDispatcher dispatcher;
    const auto ui = std::this_thread::get_id();
    bool ranOnUi = false; // written by the delivery, on this thread
    std::string error;    // written by the worker, read after join
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        dispatcher.RunOnUiThreadAndWait([&] { ranOnUi = std::this_thread::get_id() == ui; });
        try {
            dispatcher.RunOnUiThreadAndWait([] { throw std::runtime_error("callback failed"); });
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        finished = true;
    });
    // The worker blocks in each send until its delivery runs here, so without this pump loop
    // finished would never be set and the join would hang.
    while (!finished) {
        dispatcher.WaitAndPump(std::chrono::milliseconds(10));
    }
    worker.join();
    EXPECT_TRUE(ranOnUi);
    EXPECT_EQ(error, "callback failed");

    // On the user-interface thread itself the work runs at once, without a pump.
    bool ranInline = false;
    // This thread is the user-interface thread, so the test expects the work to have run before
    // the call returns, with no pump.
    dispatcher.RunOnUiThreadAndWait([&] { ranInline = true; });
    EXPECT_TRUE(ranInline);
}

TEST(QueueDispatcherTest, ShutdownReleasesWaitingSendersWithoutRunningTheirWork)
{
    TQueueDispatcher dispatcher;
    std::atomic<bool> ran{false};
    std::atomic<bool> queued{false};
    std::thread worker([&] {
        queued = true;
        dispatcher.RunOnUiThreadAndWait([&] { ran = true; });
    });
    // queued is set just before the send, so Shutdown may come before or after the delivery
    // reaches the queue; the test expects the same outcome either way.
    ASSERT_TRUE(test::WaitUntil([&] { return queued.load(); }));
    dispatcher.Shutdown();
    worker.join(); // returns whether the delivery was already queued or came after the shutdown
    // Pumping after the shutdown must not run the delivery that was dropped.
    dispatcher.Pump();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(dispatcher.IsShutDown());
    bool after = false;
    // A send made after the shutdown is expected to return without running its work, even on the
    // user-interface thread.
    dispatcher.RunOnUiThreadAndWait([&] { after = true; });
    EXPECT_FALSE(after);
}

TEST(UpdaterFilesTest, TimeStampIsTheLocalSecond)
{
    const TDateValue day = EncodeDate(2024, 1, 5);
    // The fraction of a date value is the fraction of a day: 18:45:03 is 67503 seconds, so
    // 67503/86400 of a day past midnight.
    EXPECT_EQ(FormatLogTimestamp(day + (18 * 3600 + 45 * 60 + 3) / 86400.0), "2024-01-05 18:45:03");
    EXPECT_EQ(FormatLogTimestamp(day), "2024-01-05 00:00:00");
    // 86399/86400 is the day's last whole second; it must not round up into the next day.
    EXPECT_EQ(FormatLogTimestamp(day + 86399.0 / 86400.0), "2024-01-05 23:59:59");
    const TDateValue now = LocalNow();
    EXPECT_EQ(DateOf(now), Today());
}

TEST(UpdaterFilesTest, ConcurrentLinesStayWhole)
{
    test::TTempDir dir;
    const auto file = dir / "DAVARurezav.log";
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i) {
                // Each line is "[t] ", then 50 to 230 copies of thread t's letter ('a'+t) in seven
                // sizes 30 apart, then CRLF. The varied lengths give writes of different sizes
                // that could interleave.
                std::string line = "[0] ";
                line[1] = static_cast<char>('0' + t);
                line.append(static_cast<std::size_t>(50 + (i % 7) * 30), static_cast<char>('a' + t));
                line.append("\r\n");
                EXPECT_TRUE(AppendLogLine(file, line));
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    std::ifstream in(file, std::ios::binary);
    std::string line;
    int count = 0;
    // getline splits at '\n' and leaves the '\r' at the end. A line torn by another thread's write
    // would show a foreign letter or a missing '\r'.
    while (std::getline(in, line)) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r');
        const char owner = line[1];
        const char fill = static_cast<char>('a' + (owner - '0'));
        // Searching from index 4, past "[t] ", the first character that is not the owner's letter
        // must be the '\r' at size()-1.
        EXPECT_EQ(line.find_first_not_of(fill, 4), line.size() - 1) << line;
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
    // The directory does not exist, and the call is expected to report failure rather than create
    // it.
    EXPECT_FALSE(AppendLogLine(dir / "missing" / "x.log", "lost\r\n"));
}

TEST(UpdaterFilesTest, IniIntegersAreDecimalOrHexadecimal)
{
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"16", 16},
        {"0x10", 16},
        {"0X1f", 31},
        {" -5 ", -5},
        {"+7", 7},
        {"0x7FFFFFFF", 2147483647},
        {"2147483647", 2147483647},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"12.5", std::nullopt},
        {"99999999999", std::nullopt},
        {"0x80000000", std::nullopt},
        {"0xG1", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        // The sentinel checks that a failed parse leaves the value alone. For example,
        // "0x80000000" is 2147483648, one more than the int maximum, so it is rejected and the
        // value stays -12345.
        int value = -12345;
        EXPECT_EQ(TryParseIniInteger(text, value), expected.has_value());
        EXPECT_EQ(value, expected.value_or(-12345));
    }
}

} // namespace
} // namespace morvanel

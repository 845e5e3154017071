// DAVARurezav.log written by several programs at once (the window and the tool, or two tools): every line
// arrives whole, none is lost or written over.

#include "tests/update/ProcessTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace morvanel {
namespace {

using namespace test;

TEST(LogAppendProcessTest, ThreeProgramsAppendingAtOnceKeepEveryLineWhole)
{
    if (RunningUnderWine()) {
        GTEST_SKIP() << "wine's appends are not one step between processes";
    }
    TTempDir dir;
    const auto log = dir / "DAVARurezav.log";
    // Each of the three writers is asked for 400 lines, so a whole log holds 1200 of them, which
    // the last check counts.
    constexpr long kLines = 400;
    const std::vector<std::string> tags{"a", "b", "c"};
    std::vector<TProcessId> writers;
    for (const std::string& tag : tags) {
        // Each writer's standard output and error go to files named for its tag, so a writer that
        // fails can have its error text shown by the wait below.
        writers.push_back(StartProgram(MORVANEL_TEST_HELPER, {"append-log", log.string(), tag, std::to_string(kLines)},
                                       dir / (tag + ".out"), dir / (tag + ".err")));
        ASSERT_NE(writers.back(), kNoProcess);
    }
    for (std::size_t w = 0; w < writers.size(); ++w) {
        // Every writer must have ended before the log is read; one still running after 120 seconds
        // is killed, WaitForExit gives -1 and the check fails.
        EXPECT_EQ(WaitForExit(writers[w], std::chrono::seconds(120)), 0) << ReadFile(dir / (tags[w] + ".err"));
    }

    std::istringstream in(ReadFile(log));
    std::map<std::string, long> next; // per writer, the number its next line must carry
    long lines = 0;
    // getline splits only on '\n', so each line keeps the '\r' of its "\r\n" ending, which is why
    // the last character is checked.
    for (std::string line; std::getline(in, line); ++lines) {
        SCOPED_TRACE("line " + std::to_string(lines + 1));
        ASSERT_GE(line.size(), 6u);
        ASSERT_EQ(line.back(), '\r');
        const std::string tag = line.substr(1, 1);
        const std::size_t close = line.find("] ");
        ASSERT_NE(close, std::string::npos) << line;
        // The number runs from position 3 up to the first "] "; next[tag] starts at 0 because
        // map's operator[] inserts a zero, so each writer's lines must count 0, 1, 2 … in file
        // order.
        const long i = std::stol(line.substr(3, close - 3));
        EXPECT_EQ(i, next[tag]) << "a line of " << tag << " is missing or out of order";
        next[tag] = i + 1;
        const std::string fill = line.substr(close + 2, line.size() - close - 3);
        EXPECT_EQ(fill, std::string(static_cast<std::size_t>(40 + (i % 13) * 97), tag[0]))
            << "line torn or overwritten";
    }
    EXPECT_EQ(lines, kLines * static_cast<long>(tags.size()));
}

} // namespace
} // namespace morvanel

// DAVARurezav.ini under a kill and under two programs saving it at once: whoever reads it (the next start, the
// other program's save) finds a whole file, the old one or the new one, and the user's own lines in it.

#include "tests/update/ProcessTestSupport.h"
#include "tests/update/SettingsOfSave.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

namespace morvanel {
namespace {

using namespace test;

// Enough of the user's lines that writing the file takes a while, and a kill can fall inside a write.
constexpr int kNotes = 4000;
const std::string kSourceBase = "http://127.0.0.1:9";

class SettingsFileKillTest : public ::testing::Test
{
protected:
    SettingsFileKillTest() { std::ofstream(Ini(), std::ios::binary) << SettingsText(0, kSourceBase, kNotes); }

    std::filesystem::path Ini() const { return Dir / "DAVARurezav.ini"; }

    TProcessId StartSaver(const std::string& name, long first, long count)
    {
        return StartProgram(MORVANEL_TEST_HELPER,
                            {"save-settings", Dir.Path().string(), std::to_string(first), std::to_string(count)},
                            Dir / (name + ".out"), Dir / (name + ".err"));
    }

    // The save the file now holds; a failure (and -1) when it is not whole.
    long SaveInFile()
    {
        std::string why;
        const std::optional<long> save = SaveOfSettingsText(ReadFile(Ini()), kSourceBase, kNotes, why);
        EXPECT_TRUE(save.has_value()) << why;
        return save.value_or(-1);
    }

    // The last save the saver reported done; AOtherwise when it reported none.
    long LastReported(const std::string& name, long AOtherwise)
    {
        std::istringstream out(ReadFile(Dir / (name + ".out")));
        long last = AOtherwise;
        for (std::string line; std::getline(out, line);) {
            last = std::stol(line);
        }
        return last;
    }

    std::vector<std::string> LeftoverFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Dir.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("DAVARurezav.ini") && name != "DAVARurezav.ini") {
                names.push_back(name);
            }
        }
        return names;
    }

    TTempDir Dir;
};

TEST_F(SettingsFileKillTest, KillWhileSavingLeavesTheOldFileOrTheNewOneWhole)
{
    std::mt19937 rng(24);
    long next = 1;
    for (int k = 0; k < 12; ++k) {
        // Every other kill at a seeded moment from the start-up's read to many saves later (a save takes a few
        // milliseconds, most of it reading the old file); the others as soon as a new temporary file is seen,
        // inside the short write.
        const bool atWrite = k % 2 == 1;
        const auto moment = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 150000)(rng));
        SCOPED_TRACE("kill " + std::to_string(k) +
                     (atWrite ? " at a write" : " after " + std::to_string(moment.count()) + " us"));
        const std::size_t leftBefore = LeftoverFiles().size();
        const TProcessId pid = StartSaver("saver", next, 0);
        ASSERT_NE(pid, kNoProcess);
        if (atWrite) {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (LeftoverFiles().size() == leftBefore && std::chrono::steady_clock::now() < giveUp) {
            }
        } else {
            std::this_thread::sleep_for(moment);
        }
        KillProcess(pid);
        EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(10)), kKilledExit) << ReadFile(Dir / "saver.err");

        // The save reported last, or the one after it when the kill fell between its rename and its report.
        const long reported = LastReported("saver", next - 1);
        const long inFile = SaveInFile();
        EXPECT_TRUE(inFile == reported || inFile == reported + 1) << inFile << " after " << reported;
        next = std::max(inFile, reported) + 1;
    }
    // A kill inside a write leaves its temporary file; once it is older than any save could take, the next
    // save clears it away.
    const std::vector<std::string> leftovers = LeftoverFiles();
    std::cout << "[ info ] kills that fell inside a write: " << leftovers.size() << " of 12\n";
    for (const std::string& name : leftovers) {
        std::filesystem::last_write_time(Dir / name,
                                         std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2));
    }
    // The next start reads the last whole file, saves, and leaves nothing beside it.
    const TProcessId pid = StartSaver("last", next, 1);
    ASSERT_NE(pid, kNoProcess);
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(20)), 0) << ReadFile(Dir / "last.err");
    EXPECT_EQ(SaveInFile(), next);
    EXPECT_EQ(LeftoverFiles(), std::vector<std::string>{});
}

TEST_F(SettingsFileKillTest, TwoProgramsSavingAtOnceLeaveAWholeFileAtEveryMoment)
{
    if (RunningUnderWine()) {
        GTEST_SKIP() << "under wine a reader can meet a file that a rename has not put in place whole";
    }
    // Different numbers, so that the two programs' files differ in length.
    const TProcessId first = StartSaver("first", 1, 50);
    const TProcessId second = StartSaver("second", 1000000, 50);
    ASSERT_NE(first, kNoProcess);
    ASSERT_NE(second, kNoProcess);
    // A third program reading it meanwhile, as a start would.
    std::map<TProcessId, int> exits;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int reads = 0;
    while (exits.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        SCOPED_TRACE("read " + std::to_string(reads));
        if (SaveInFile() < 0) {
            break;
        }
        ++reads;
        for (const TProcessId pid : {first, second}) {
            int code = 0;
            if (!exits.contains(pid) && TryExitCode(pid, code)) {
                exits[pid] = code;
            }
        }
    }
    for (const TProcessId pid : {first, second}) {
        if (!exits.contains(pid)) {
            exits[pid] = WaitForExit(pid, std::chrono::seconds(30));
        }
    }
    EXPECT_EQ(exits[first], 0);
    EXPECT_EQ(exits[second], 0);
    EXPECT_EQ(ReadFile(Dir / "first.err"), "");
    EXPECT_EQ(ReadFile(Dir / "second.err"), "");
    const long last = SaveInFile();
    EXPECT_TRUE(last == 50 || last == 1000049) << last;
    EXPECT_EQ(LeftoverFiles(), std::vector<std::string>{});
    std::cout << "[ info ] whole reads while both saved: " << reads << "\n";
}

} // namespace
} // namespace morvanel

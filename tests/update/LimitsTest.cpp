// Size limits on the updater's own files: a settings file too large to be worth reading, and a log that has
// grown too large.

#include "tests/TestSupport.h"
#include "update/Dispatcher.h"
#include "update/KQXSAutoUpdater_u.h"
#include "update/UpdaterFiles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace morvanel {
namespace {

using test::ReadFile;
using test::TTempDir;

std::unique_ptr<TKQXSAutoUpdater> MakeUpdater(const TTempDir& dir)
{
    TUpdaterEnvironment env;
    env.Directory = dir.Path();
    return std::make_unique<TKQXSAutoUpdater>(nullptr, std::make_shared<TQueueDispatcher>(), env);
}

int CountLines(const std::string& text, const std::string& fragment)
{
    int n = 0;
    for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) {
        ++n;
    }
    return n;
}

TEST(UpdaterLimitsTest, SettingsFileAboveOneMegabyteIsNeitherReadNorReplaced)
{
    const struct
    {
        std::uintmax_t size;
        bool read;
    } cases[] = {{kMaxSettingsFileBytes, true}, {kMaxSettingsFileBytes + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        TTempDir dir;
        std::string ini = "[Performance]\nMaxParallelFetches=7\n";
        ini += std::string(c.size - ini.size() - 1, ';') + "\n"; // a comment line fills it up
        std::ofstream(dir / "DAVARurezav.ini", std::ios::binary) << ini;
        {
            auto updater = MakeUpdater(dir);
            EXPECT_EQ(updater->MaxParallelFetches(), c.read ? 7 : 4);
        }
        const std::string log = ReadFile(dir / "DAVARurezav.log");
        const std::string refused = "DAVARurezav.ini\" is larger than 1 MB; not read, using defaults";
        EXPECT_EQ(CountLines(log, refused), c.read ? 0 : 1) << log;
        if (!c.read) {
            // The user's file is not replaced by the defaults it was not read for.
            EXPECT_EQ(ReadFile(dir / "DAVARurezav.ini"), ini);
            EXPECT_EQ(CountLines(log, "] Error saving settings: "), 1) << log;
        }
    }
}

TEST(UpdaterLimitsTest, LogAboveFiveMegabytesIsSetAsideBeforeTheNextLine)
{
    TTempDir dir;
    const auto log = dir / "DAVARurezav.log";
    const auto old = dir / "DAVARurezav.log.1";
    const std::string full(kMaxLogFileBytes + 1, 'o');
    std::ofstream(log, std::ios::binary) << full;
    std::ofstream(old, std::ios::binary) << "the oldest lines";
    MakeUpdater(dir); // logs as it starts and as it goes

    EXPECT_TRUE(ReadFile(old) == full); // one old file kept, the older one gone
    const std::string fresh = ReadFile(log);
    EXPECT_EQ(fresh.rfind("[", 0), 0u) << fresh.substr(0, 80);
    EXPECT_NE(fresh.find("] Config file not found, using defaults\r\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "DAVARurezav.log.2"));
}

TEST(UpdaterLimitsTest, LogOfExactlyFiveMegabytesTakesOneMoreLine)
{
    TTempDir dir;
    const auto log = dir / "DAVARurezav.log";
    std::ofstream(log, std::ios::binary) << std::string(kMaxLogFileBytes, 'o');
    ASSERT_TRUE(AppendLogLine(log, "first\r\n"));
    EXPECT_FALSE(std::filesystem::exists(dir / "DAVARurezav.log.1"));
    EXPECT_EQ(std::filesystem::file_size(log), kMaxLogFileBytes + 7);
    ASSERT_TRUE(AppendLogLine(log, "second\r\n"));
    EXPECT_EQ(std::filesystem::file_size(dir / "DAVARurezav.log.1"), kMaxLogFileBytes + 7);
    EXPECT_EQ(ReadFile(log), "second\r\n");
}

} // namespace
} // namespace morvanel

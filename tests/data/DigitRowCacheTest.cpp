#include "data/DigitRowCache.h"
#include "data/KQXSMemoryManager_u.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

using namespace morvanel;
using namespace morvanel::test;

namespace {

struct TLoad
{
    bool FromCache = false;
    std::string Message;
    std::vector<TKQXSOptimized> Rows;
};

TLoad LoadDigitRows(const std::shared_ptr<TDBConnection>& db, const std::filesystem::path& cache)
{
    TKQXSMemoryManager store(db);
    store.SetDigitRowCache(cache);
    TLoad load;
    store.OnLoadComplete = [&load](bool ok, int, const std::string& m) {
        load.Message = (ok ? "ok: " : "failed: ") + m;
    };
    store.LoadFromDatabase(TLoadScope::DigitRowsOnly);
    load.FromCache = store.LoadedFromDigitRowCache();
    load.Rows = store.OptimizedData();
    return load;
}

// What a plain load of the same file gives: the rows every load must give.
TLoad PlainLoad(const std::shared_ptr<TDBConnection>& db)
{
    TKQXSMemoryManager store(db);
    TLoad load;
    store.OnLoadComplete = [&load](bool ok, int, const std::string& m) {
        load.Message = (ok ? "ok: " : "failed: ") + m;
    };
    store.LoadFromDatabase(TLoadScope::DigitRowsOnly);
    load.Rows = store.OptimizedData();
    return load;
}

void ExpectSameRows(const TLoad& a, const TLoad& b)
{
    EXPECT_EQ(a.Message, b.Message);
    ASSERT_EQ(a.Rows.size(), b.Rows.size());
    for (std::size_t i = 0; i < a.Rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.Rows[i].Ngay, b.Rows[i].Ngay);
        EXPECT_EQ(a.Rows[i].Thu, b.Rows[i].Thu);
        EXPECT_EQ(a.Rows[i].Digits, b.Rows[i].Digits);
    }
}

std::string ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A commit made through a connection of its own, as another program would make it.
void CommitElsewhere(const std::filesystem::path& file, const std::string& sql)
{
    auto other = TDBConnection::OpenExisting(file);
    other->Use([&](SQLite::Database& d) { d.exec(sql); });
}

} // namespace

// The copy is written by the first load and used by the next ones while the file stays as it was; every load gives
// the rows and the message of a plain load, invalid rows counted as before.
TEST(DigitRowCacheTest, WrittenOnceThenUsedWhileTheFileIsUnchanged)
{
    TTempDir dir;
    auto days = MakeRandomDays(EncodeDate(2024, 1, 1), 40, 7);
    days[5].G5_3.clear(); // an invalid row: counted in the total, no digit row
    auto db = MakeDatabase(dir.Path(), days);
    const auto cache = DigitRowCachePath(db->Path());
    EXPECT_EQ(cache.filename(), "RODA.db.digits");
    const TLoad plain = PlainLoad(db);
    EXPECT_EQ(plain.Message, "ok: Successfully loaded 39 valid records from 40 total records");

    const TLoad first = LoadDigitRows(db, cache);
    EXPECT_FALSE(first.FromCache);
    EXPECT_TRUE(std::filesystem::exists(cache));
    ExpectSameRows(first, plain);
    for (int run = 0; run < 2; ++run) {
        const TLoad again = LoadDigitRows(db, cache);
        EXPECT_TRUE(again.FromCache);
        ExpectSameRows(again, plain);
    }
}

// Whatever changed since the copy was made, the copy is passed over, the rows come from the file, and the copy
// is made again for the next load.
TEST(DigitRowCacheTest, PassedOverWhenTheFileOrTheCopyChanged)
{
    const struct
    {
        const char* name;
        std::function<void(const std::filesystem::path& database, const std::filesystem::path& cache)> change;
    } cases[] = {
        {"a prize rewritten, same row count",
         [](const auto& database, const auto&) {
             CommitElsewhere(database, "UPDATE RODA SET GDB = '99999' WHERE Ngay = '2024-01-03'");
         }},
        {"a day added",
         [](const auto& database, const auto&) {
             CommitElsewhere(database, "INSERT INTO RODA (Ngay, Thu, GDB) SELECT '2024-03-01', Thu, GDB FROM RODA "
                                       "WHERE Ngay = '2024-01-01'");
         }},
        {"a digit of the copy flipped",
         [](const auto&, const auto& cache) {
             std::string bytes = ReadBytes(cache);
             bytes[bytes.size() - 7] ^= 0x01;
             WriteBytes(cache, bytes);
         }},
        {"the copy cut short",
         [](const auto&, const auto& cache) {
             const std::string bytes = ReadBytes(cache);
             WriteBytes(cache, bytes.substr(0, bytes.size() - 120));
         }},
        {"a row count far beyond the table",
         [](const auto&, const auto& cache) {
             std::string bytes = ReadBytes(cache);
             const int32_t huge = 0x7FFFFFFF;
             std::memcpy(bytes.data() + 180, &huge, sizeof huge); // the header's row count
             WriteBytes(cache, bytes);
         }},
        {"a byte after the copy", [](const auto&, const auto& cache) { WriteBytes(cache, ReadBytes(cache) + "x"); }},
        {"the copy of another database",
         [](const auto&, const auto& cache) {
             TTempDir otherDir;
             auto other = MakeDatabase(otherDir.Path(), MakeRandomDays(EncodeDate(2024, 1, 1), 30, 8));
             const auto otherCache = DigitRowCachePath(other->Path());
             LoadDigitRows(other, otherCache);
             std::filesystem::copy_file(otherCache, cache, std::filesystem::copy_options::overwrite_existing);
         }},
        {"not a copy at all", [](const auto&, const auto& cache) { WriteBytes(cache, "RODA 2024-01-01 12345\n"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        auto db = MakeDatabase(dir.Path(), MakeRandomDays(EncodeDate(2024, 1, 1), 30, 9));
        const auto cache = DigitRowCachePath(db->Path());
        ASSERT_FALSE(LoadDigitRows(db, cache).FromCache);
        ASSERT_TRUE(LoadDigitRows(db, cache).FromCache);

        c.change(db->Path(), cache);
        const TLoad after = LoadDigitRows(db, cache);
        EXPECT_FALSE(after.FromCache);
        ExpectSameRows(after, PlainLoad(db));
        const TLoad next = LoadDigitRows(db, cache);
        EXPECT_TRUE(next.FromCache);
        ExpectSameRows(next, PlainLoad(db));
    }
}

// A temporary file left by a writer killed before its rename is removed once it is a minute old; a younger one may
// still be another writer's and stays.
TEST(DigitRowCacheTest, LeftoverTemporaryFilesGoOnceOld)
{
    TTempDir dir;
    auto db = MakeDatabase(dir.Path(), MakeRandomDays(EncodeDate(2024, 1, 1), 10, 4));
    const auto cache = DigitRowCachePath(db->Path());
    const auto old = dir.Path() / "RODA.db.digits.tmp4242-0";
    const auto young = dir.Path() / "RODA.db.digits.tmp4243-0";
    WriteBytes(old, "half");
    WriteBytes(young, "half");
    std::filesystem::last_write_time(old, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
    EXPECT_FALSE(LoadDigitRows(db, cache).FromCache);
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_TRUE(std::filesystem::exists(young));
    EXPECT_TRUE(std::filesystem::exists(cache));
}

// In WAL mode a commit may leave the file's first page as it was, so the file's state cannot name the rows: no copy
// is made or used.
TEST(DigitRowCacheTest, NoCopyForADatabaseInWalMode)
{
    TTempDir dir;
    auto db = MakeDatabase(dir.Path(), MakeRandomDays(EncodeDate(2024, 1, 1), 20, 3));
    db->Use([](SQLite::Database& d) { d.exec("PRAGMA journal_mode=WAL"); });
    const auto cache = DigitRowCachePath(db->Path());
    for (int run = 0; run < 2; ++run) {
        const TLoad load = LoadDigitRows(db, cache);
        EXPECT_FALSE(load.FromCache);
        ExpectSameRows(load, PlainLoad(db));
    }
    EXPECT_FALSE(std::filesystem::exists(cache));
}

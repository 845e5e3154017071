#include "data/DBConnection.h"

#include "data/RodaTable.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace morvanel {

namespace {

// The connection's own lock already keeps its uses apart (every statement lives inside one use), so SQLite's
// lock around each of its calls is dropped: it cost two mutex operations per column of every row read.
constexpr int kOpenNoMutex = SQLITE_OPEN_NOMUTEX;

// How long a statement waits for another process's lock before it fails with "database is locked".
constexpr int kBusyTimeoutMs = 2000;

std::string Quoted(const std::filesystem::path& p)
{
    return "\"" + p.string() + "\"";
}

// SQLite takes file names in UTF-8, which path::string() is not on Windows (there it is the ANSI code page).
std::string Utf8(const std::filesystem::path& p)
{
    const std::u8string text = p.u8string();
    return std::string(text.begin(), text.end());
}

// An older version kept a derived copy of the digit rows beside the database ("RODA.db.digits", and
// "RODA.db.digits.tmp…" while one was written). Nothing reads such a copy, and a stale one is only clutter: it goes
// at the first open.
void RemoveDerivedCopies(const std::filesystem::path& file)
{
    std::error_code ec;
    const std::string copyName = file.filename().string() + ".digits";
    for (const auto& entry :
         std::filesystem::directory_iterator(file.parent_path().empty() ? "." : file.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name == copyName || name.rfind(copyName + ".tmp", 0) == 0) {
            std::error_code ignored;
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

} // namespace

TDBConnection::TDBConnection(std::filesystem::path path, std::unique_ptr<SQLite::Database> db)
    : FPath(std::move(path)), FDatabase(std::move(db))
{
}

TDBConnection::~TDBConnection() = default;

std::shared_ptr<TDBConnection> TDBConnection::OpenExisting(const std::filesystem::path& file)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        throw TDatabaseError("Database file " + Quoted(file) + " does not exist");
    }
    try {
        auto db = std::make_unique<SQLite::Database>(Utf8(file), SQLite::OPEN_READWRITE | kOpenNoMutex);
        db->setBusyTimeout(kBusyTimeoutMs);
        // SQLite opens any file lazily; reading the schema is what tells a database from other bytes.
        SQLite::Statement probe(*db, "SELECT COUNT(*) FROM sqlite_master");
        probe.executeStep();
        RemoveDerivedCopies(file);
        return std::shared_ptr<TDBConnection>(new TDBConnection(file, std::move(db)));
    } catch (const SQLite::Exception& e) {
        throw TDatabaseError("Cannot open database " + Quoted(file) + ": " + e.what());
    }
}

std::shared_ptr<TDBConnection> TDBConnection::CreateNew(const std::filesystem::path& file)
{
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        throw TDatabaseError("Database file " + Quoted(file) + " already exists; it is left untouched");
    }
    try {
        auto db =
            std::make_unique<SQLite::Database>(Utf8(file), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | kOpenNoMutex);
        db->setBusyTimeout(kBusyTimeoutMs);
        db->exec(CreateTableSql());
        return std::shared_ptr<TDBConnection>(new TDBConnection(file, std::move(db)));
    } catch (const SQLite::Exception& e) {
        throw TDatabaseError("Cannot create database " + Quoted(file) + ": " + e.what());
    }
}

bool TDBConnection::IsOpen() const
{
    TRecursiveLock guard(FMutex);
    return FDatabase != nullptr;
}

void TDBConnection::Close()
{
    TRecursiveLock guard(FMutex);
    FDatabase.reset();
}

bool TDBConnection::HasRodaTable()
{
    return Use([](SQLite::Database& db) { return db.tableExists("RODA"); });
}

void TDBConnection::PreferMappedReads()
{
    try {
        Use([](SQLite::Database& db) { db.exec("PRAGMA mmap_size = 268435456"); });
    } catch (const std::exception&) {
        // Without the mapping SQLite reads as usual; nothing is lost but time.
    }
}

} // namespace morvanel

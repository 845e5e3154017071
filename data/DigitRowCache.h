#pragma once
// A copy of the store's digit rows kept beside the database, for the programs that only compute. Reading about
// 900 KB back takes a fraction of the time that reading every day's 27 prizes through SQLite takes, and the
// command-line tool pays that read on every run.
//
// The copy names the state of the database it was made from: the first 100 bytes of the file, which SQLite
// rewrites at every commit (its change counter is there), with the file's size, modification time and identity.
// A load uses the copy only when, under its own read lock, the database is still in exactly that state and the
// copy's checksum holds. Anything else (a later commit, another file, a damaged or foreign copy, a database in WAL
// mode, whose first bytes do not follow every commit) reads the database as before and writes a new copy.

#include "data/KQXSMemoryManager_u.h"

#include <SQLiteCpp/Database.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace morvanel {

// The state of a database file. Usable is false when the file's state cannot be read or does not follow every
// commit (WAL mode); no copy is then used or written.
struct TDatabaseStamp
{
    bool Usable = false;
    std::array<unsigned char, 100> Header{};
    uint64_t Size = 0;
    int64_t ModifiedNs = 0;
    uint64_t Device = 0;
    uint64_t Inode = 0;
};

// The copy's file for a database file: its name with ".digits" added.
std::filesystem::path DigitRowCachePath(const std::filesystem::path& database);

// REQUIRES: a read transaction of `db` is open and has read from the file (it holds SQLite's shared lock), so
// that no commit can happen until the caller is done with the copy.
TDatabaseStamp StampOf(SQLite::Database& db, const std::filesystem::path& file);

// Fills `rows` from the copy when it is whole and was made from the state `stamp` names, of a table of `totalRows`
// rows; returns false and leaves `rows` empty otherwise (no copy, another state, a damaged or foreign file).
bool ReadDigitRowCache(const std::filesystem::path& cache, const TDatabaseStamp& stamp, int totalRows,
                       std::vector<TKQXSOptimized>& rows);

// Writes the copy whole under a temporary name and renames it into place, so that a reader never sees half of
// it. Returns false when it cannot (a read-only folder, a full disk); nothing else is affected.
bool WriteDigitRowCache(const std::filesystem::path& cache, const TDatabaseStamp& stamp,
                        std::span<const TKQXSOptimized> rows, int totalRows);

} // namespace morvanel

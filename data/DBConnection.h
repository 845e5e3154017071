#pragma once
// The one database connection to RODA.db, shared by the store's load, the writer's batches and its reads.
// Every use holds the connection's lock from its first statement to its last (a whole writer batch, from the
// start of its transaction to its commit or rollback, counts as one use), so uses never overlap and a load
// that starts after a batch has committed sees every row of it.

#include "data/ThreadAnnotations.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace SQLite {
class Database;
} // namespace SQLite

namespace morvanel {

// Raised when a database file cannot be opened or created; the message names the file.
class TDatabaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TDBConnection
{
public:
    // Opens an existing SQLite file for reading and writing; never creates one. Throws TDatabaseError, naming the
    // file, when it is missing or is not an SQLite database.
    static std::shared_ptr<TDBConnection> OpenExisting(const std::filesystem::path& file);

    // Creates a new file with an empty RODA table. Throws TDatabaseError when the file exists already or cannot
    // be created. Only the command-line tool and the build make files.
    static std::shared_ptr<TDBConnection> CreateNew(const std::filesystem::path& file);

    ~TDBConnection();
    TDBConnection(const TDBConnection&) = delete;
    TDBConnection& operator=(const TDBConnection&) = delete;

    // False after Close.
    bool IsOpen() const;

    // Closes the file; later uses throw TDatabaseError. Waits for a use in progress to end.
    void Close();

    const std::filesystem::path& Path() const { return FPath; }

    // True when the file holds a table named RODA. Throws what SQLite throws.
    bool HasRodaTable();

    // Lets SQLite read the file through a memory map instead of copying each page into the heap: a program that
    // reads the whole history once and ends touches far fewer fresh pages. Best effort: a failure changes nothing
    // but speed.
    void PreferMappedReads();

    // Runs f(SQLite::Database&) while holding the connection's lock and returns its result. The lock is
    // recursive, so a use may pump the user interface, which may start another use on the same thread.
    // Throws TDatabaseError after Close; lets f's exceptions through. Only the store and the updater call it: they
    // are the ones that see SQLite.
    template <class F> decltype(auto) Use(F&& f)
    {
        TRecursiveLock guard(FMutex);
        if (!FDatabase) {
            throw TDatabaseError("Database \"" + FPath.string() + "\" is not open");
        }
        return f(*FDatabase);
    }

private:
    TDBConnection(std::filesystem::path path, std::unique_ptr<SQLite::Database> db);

    // Constant after construction.
    const std::filesystem::path FPath;

    mutable TRecursiveMutex FMutex;
    std::unique_ptr<SQLite::Database> FDatabase GUARDED_BY(FMutex);
};

} // namespace morvanel

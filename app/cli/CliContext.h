#pragma once
// Where the command-line tool's files lie, opening RODA.db and loading the store, and how a command fails.

#include "data/DBConnection.h"
#include "data/DataFolder.h"
#include "data/KQXSMemoryManager_u.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace morvanel::cli {

// Thrown by a command to end with a message on standard error and the given exit code.
struct TCliFailure
{
    std::string Message;
    int ExitCode = 1;
};

class TCliContext
{
public:
    explicit TCliContext(std::filesystem::path exeDir) : FExeDir(std::move(exeDir)) {}

    // Adds "--dir DIR" to a command: use RODA.db, DAVARurezav.ini and DAVARurezav.log in DIR.
    void AddDirOption(CLI::App& command);

    // The folder of the files and why it is that one: --dir when given, otherwise the program's own folder when it
    // holds RODA.db, otherwise the user's data folder (DataFolder.h). Throws TCliFailure when there is none.
    TDataFolder Folder() const;
    std::filesystem::path Dir() const { return Folder().Folder; }
    std::filesystem::path DatabasePath() const { return Dir() / "RODA.db"; }

    // Opens the existing RODA.db and checks it has table RODA; throws TCliFailure naming the file otherwise. In the
    // user's data folder a missing RODA.db is first made from the bundled history (saying so on standard error);
    // elsewhere it is never created.
    std::shared_ptr<TDBConnection> OpenDatabase() const;

    // Opens the database and loads the store; throws TCliFailure when the load fails. The commands that only
    // compute load the digit rows alone (TLoadScope::DigitRowsOnly): a whole-history run then starts faster.
    std::unique_ptr<TKQXSMemoryManager> LoadStore(TLoadScope scope = TLoadScope::RecordsAndDigitRows,
                                                  std::shared_ptr<TDBConnection>* connectionOut = nullptr) const;

private:
    std::filesystem::path FExeDir;
    std::string FDirOption;
};

} // namespace morvanel::cli

#pragma once
// Where the programs keep RODA.db, DAVARurezav.ini and DAVARurezav.log, and the first start that makes RODA.db
// from the bundled history. Shared by the window application and the command-line tool, so both always agree.
//
// Portable layout: a program whose own folder holds RODA.db keeps its files beside it (the build folder, every
// test and script, a copied folder). Installed layout: any other program keeps them in the user's data folder,
// $XDG_DATA_HOME/morvanel (an absolute XDG_DATA_HOME only), else $HOME/.local/share/morvanel; on Windows
// %LOCALAPPDATA%\morvanel. The bundled history lies at <exe folder>/../share/morvanel/xsmb.csv.

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace morvanel {

// Raised when the data folder cannot be chosen, created or written, or the bundled history is missing or damaged;
// the message names the folder or the file.
class TDataFolderError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class TDataLayout {
    Portable, // beside the program
    UserData, // the user's data folder
    Given,    // chosen by the user (morvanel-cli --dir)
};

struct TDataFolder
{
    std::filesystem::path Folder;
    TDataLayout Layout = TDataLayout::Portable;
};

// The folder of the running program, as the system gives it (on Linux /proc/self/exe, on Windows the module's
// file name); `argv0` serves only where the system cannot say, and the current folder when neither does. Both
// programs start from it, so they always look for their files in the same place.
std::filesystem::path ProgramFolder(const char* argv0 = nullptr);

// English name of a layout for diagnostics: "portable", "user data folder", "given".
const char* DataLayoutName(TDataLayout layout);

// The value of an environment variable as a path; empty when it is not set.
using TEnvironmentLookup = std::function<std::filesystem::path(const char* name)>;
std::filesystem::path ReadEnvironmentPath(const char* name);

// The folder for a program in exeDir (see the top of this file). Only looks; creates nothing. Throws
// TDataFolderError when the installed layout applies and no variable names a home for the user data folder.
TDataFolder ChooseDataFolder(const std::filesystem::path& exeDir,
                             const TEnvironmentLookup& environment = ReadEnvironmentPath);

// The bundled history of a program in exeDir.
std::filesystem::path BundledHistoryPath(const std::filesystem::path& exeDir);

// Makes folder/RODA.db from the bundled CSV when there is no RODA.db in folder; an existing RODA.db is the
// user's and is never touched, nor is the bundled history read then. The folder is created when missing. The new
// file is written under a temporary name ("RODA.db.<random>.partial") and gets its name only when complete and
// checked, and never in place of a file that appeared meanwhile; an interrupted first start therefore leaves no
// RODA.db, and the next start makes it again. Every call, also one that finds RODA.db, removes the pieces older
// than a minute that such a start left (younger ones may belong to a start under way).
// `beforeCreating` is called just before the work starts, only when there is work (the window shows a status).
// Returns true when it made the file, false when one was there. Throws TDataFolderError naming the folder or
// file when the folder cannot be created or written, or the bundled history is missing, unreadable, has no day
// or has a row it cannot take (the line is named); nothing is left behind under RODA.db then.
bool EnsureDatabase(const std::filesystem::path& folder, const std::filesystem::path& bundledCsv,
                    const std::function<void()>& beforeCreating = {});

} // namespace morvanel

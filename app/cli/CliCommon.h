#pragma once
// Shared pieces of the command-line tool: where its files lie, opening the database and loading the store,
// aligned tables, a small JSON writer and a progress bar.

#include "data/DBConnection.h"
#include "data/DataFolder.h"
#include "data/KQXSMemoryManager_u.h"
#include "data/Utf8Path.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// A table printed with its columns aligned (widths counted in characters, not bytes, so Vietnamese titles
// line up). Numeric columns are right-aligned.
class TTextTable
{
public:
    explicit TTextTable(std::vector<std::string> titles, std::vector<bool> rightAligned = {});
    void AddRow(std::vector<std::string> cells);
    std::string ToString() const;

private:
    std::vector<std::string> FTitles;
    std::vector<bool> FRight;
    std::vector<std::vector<std::string>> FRows;
};

// Number of characters (code points) of a UTF-8 text.
std::size_t Utf8Length(const std::string& text);

// A minimal JSON writer: values are appended in order and commas placed automatically.
// Appends the JSON string literal of the text, with its quotes.
void AppendJsonString(std::string& out, std::string_view text);

class TJsonWriter
{
public:
    TJsonWriter& BeginObject();
    TJsonWriter& EndObject();
    TJsonWriter& BeginArray();
    TJsonWriter& EndArray();
    TJsonWriter& Key(std::string_view key);
    TJsonWriter& String(std::string_view value);
    TJsonWriter& Int(long long value);
    // Shortest text that reads back as the same double.
    TJsonWriter& Double(double value);
    TJsonWriter& Bool(bool value);
    TJsonWriter& Null();
    // A value the caller has already written as JSON (a long listing builds its rows itself).
    TJsonWriter& Raw(std::string_view json);
    const std::string& Text() const { return FOut; }
    // Writes the text made so far to `out` once it holds at least `atLeast` bytes, and starts again with an empty
    // text in the same buffer: a long output then goes out in pieces through one small buffer instead of growing
    // (and copying) one string of its whole size.
    void FlushTo(std::ostream& out, std::size_t atLeast = 0);

private:
    void BeforeValue();
    std::string FOut;
    std::vector<bool> FFirst; // per open container: no element written yet
    bool FAfterKey = false;
};

// A progress bar on standard error when it is a terminal; otherwise nothing (or one line per report when
// linesWhenNotTerminal is set).
class TProgressBar
{
public:
    explicit TProgressBar(std::string label, bool linesWhenNotTerminal = false);
    void Update(long long done, long long total, const std::string& note = {});
    void Finish();

private:
    std::string FLabel;
    bool FTerminal;
    bool FLines;
    bool FDrawn = false;
};

// The command groups; each adds its subcommands to the app.
void RegisterDataCommands(CLI::App& app, TCliContext& context);
void RegisterStatsCommands(CLI::App& app, TCliContext& context);
void RegisterSearchCommands(CLI::App& app, TCliContext& context);
void RegisterUpdateCommands(CLI::App& app, TCliContext& context);
void RegisterResultCommands(CLI::App& app, TCliContext& context);
void RegisterGanCommands(CLI::App& app, TCliContext& context);

} // namespace morvanel::cli

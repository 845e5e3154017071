/*
 * Holds the command-line tool's shared machinery: it finds the data folder, opens RODA.db and
 * checks it for table RODA, loads the store through its completion callback, lays out aligned text
 * tables, writes JSON text and draws a progress bar on standard error. Folder feeds OpenDatabase,
 * which LoadStore calls before loading, and each failure on that path becomes a TCliFailure
 * carrying the underlying message. TJsonWriter keeps a stack of "first item" flags, one per open
 * object or array, plus a flag set by Key, so it places commas without the caller tracking them.
 * Its Begin and End calls must pair up.
 */
#include "app/cli/CliCommon.h"

#include "data/DigitRowCache.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <sstream>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace morvanel::cli {

namespace {

// Checked once, when a progress bar is built: it decides whether the bar redraws one line in place
// or writes plain lines.
bool StandardErrorIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

} // namespace

void TCliContext::AddDirOption(CLI::App& command)
{
    command.add_option("--dir", FDirOption,
                       "Use RODA.db, DAVARurezav.ini and DAVARurezav.log in DIR instead of the program's folder or "
                       "the user's data folder");
}

// --dir wins with no check that the folder exists or holds RODA.db. Only the automatic choice can
// fail, and its error is rethrown as a command failure.
TDataFolder TCliContext::Folder() const
{
    if (!FDirOption.empty()) {
        return {PathFromUtf8(FDirOption), TDataLayout::Given};
    }
    try {
        return ChooseDataFolder(FExeDir);
    } catch (const TDataFolderError& e) {
        throw TCliFailure{e.what()};
    }
}

std::shared_ptr<TDBConnection> TCliContext::OpenDatabase() const
{
    const TDataFolder folder = Folder();
    const auto path = folder.Folder / "RODA.db";
    // Only the user's data folder gets a RODA.db made from the bundled history. In the program's
    // folder or a --dir folder, a missing file is left for OpenExisting to report.
    if (folder.Layout == TDataLayout::UserData) {
        const auto bundled = BundledHistoryPath(FExeDir);
        try {
            EnsureDatabase(folder.Folder, bundled, [&] {
                std::cerr << "First start: making " << PathToUtf8(path) << " from the bundled history "
                          << PathToUtf8(bundled) << '\n';
            });
        } catch (const TDataFolderError& e) {
            throw TCliFailure{e.what()};
        }
    }
    std::shared_ptr<TDBConnection> connection;
    try {
        connection = TDBConnection::OpenExisting(path);
    } catch (const TDatabaseError& e) {
        throw TCliFailure{e.what()};
    }
    // A file that opens but lacks table RODA is refused here, so the loads that follow can rely on
    // the table being there.
    bool hasTable = false;
    try {
        hasTable = connection->HasRodaTable();
    } catch (const std::exception& e) {
        throw TCliFailure{"Cannot read database \"" + PathToUtf8(path) + "\": " + e.what()};
    }
    if (!hasTable) {
        throw TCliFailure{"Database \"" + PathToUtf8(path) + "\" has no table RODA"};
    }
    // Reads map the file instead of copying each page into a heap block: a command that reads the whole history
    // once then touches far fewer fresh pages of memory (each costs a page fault). Writes are not affected.
    try {
        connection->Use([](SQLite::Database& db) { db.exec("PRAGMA mmap_size = 268435456"); });
    } catch (const std::exception&) {
        // Without the mapping SQLite reads as usual; nothing is lost but time.
    }
    return connection;
}

std::unique_ptr<TKQXSMemoryManager> TCliContext::LoadStore(TLoadScope scope,
                                                           std::shared_ptr<TDBConnection>* connectionOut) const
{
    auto connection = OpenDatabase();
    auto store = std::make_unique<TKQXSMemoryManager>(connection);
    if (scope == TLoadScope::DigitRowsOnly) {
        // The computing commands run again and again on a file that rarely changes between runs.
        store->SetDigitRowCache(DigitRowCachePath(DatabasePath()));
    }
    bool ok = false;
    std::string message;
    // The load reports through this callback rather than a return value. If the callback is never
    // called, ok stays false and the command fails with an empty message.
    store->OnLoadComplete = [&](bool success, int32_t, const std::string& m) {
        ok = success;
        message = m;
    };
    store->LoadFromDatabase(scope);
    // Cleared so the store keeps no callback that refers to ok and message after this function
    // returns.
    store->OnLoadComplete = nullptr;
    if (!ok) {
        throw TCliFailure{"Loading \"" + PathToUtf8(DatabasePath()) + "\" failed: " + message};
    }
    // The caller gets the connection only when the load succeeded.
    if (connectionOut) {
        *connectionOut = connection;
    }
    return store;
}

// Counts code points by counting every byte that is not a UTF-8 continuation byte (10xxxxxx). For
// example, "Tết" is 5 bytes but counts as 3.
std::size_t Utf8Length(const std::string& text)
{
    std::size_t n = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

TTextTable::TTextTable(std::vector<std::string> titles, std::vector<bool> rightAligned)
    : FTitles(std::move(titles)), FRight(std::move(rightAligned))
{
    // Missing alignment flags default to left-aligned, so FRight always has one entry per column.
    FRight.resize(FTitles.size(), false);
}

void TTextTable::AddRow(std::vector<std::string> cells)
{
    // Rows are padded with empty cells, or cut, to the column count, so ToString can index widths
    // with any cell's column.
    cells.resize(FTitles.size());
    FRows.push_back(std::move(cells));
}

std::string TTextTable::ToString() const
{
    // Each column is as wide, in characters, as its widest title or cell.
    std::vector<std::size_t> widths(FTitles.size());
    for (std::size_t c = 0; c < FTitles.size(); ++c) {
        widths[c] = Utf8Length(FTitles[c]);
    }
    for (const auto& row : FRows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], Utf8Length(row[c]));
        }
    }
    std::string out;
    auto emit = [&](const std::vector<std::string>& cells) {
        std::string line;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            // For example, a width of 5 and the cell "42" give three spaces: before the cell when
            // right-aligned, after it otherwise.
            const std::string pad(widths[c] - Utf8Length(cells[c]), ' ');
            if (c > 0) {
                line += "  ";
            }
            // A left-aligned last column gets no padding after it.
            line += FRight[c] ? pad + cells[c] : cells[c] + (c + 1 < cells.size() ? pad : std::string());
        }
        // Trailing spaces, such as those left by empty last cells, are trimmed from each line.
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        out += line + '\n';
    };
    emit(FTitles);
    for (const auto& row : FRows) {
        emit(row);
    }
    return out;
}

// Runs of plain characters are copied at once.
void AppendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    std::size_t plain = 0; // start of the run not yet copied
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') {
            continue;
        }
        // Copies the plain run that comes before the byte needing an escape, then starts the next
        // run just after that byte.
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default: {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        }
        }
    }
    // Copies the run after the last escape, or the whole text when nothing needed escaping.
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

// A value right after Key takes no comma. Otherwise every item of an open container except its
// first is preceded by one. At top level, where the stack is empty, nothing is added.
void TJsonWriter::BeforeValue()
{
    if (FAfterKey) {
        FAfterKey = false;
        return;
    }
    if (!FFirst.empty()) {
        if (!FFirst.back()) {
            FOut += ',';
        }
        FFirst.back() = false;
    }
}

TJsonWriter& TJsonWriter::BeginObject()
{
    BeforeValue();
    FOut += '{';
    FFirst.push_back(true);
    return *this;
}

TJsonWriter& TJsonWriter::EndObject()
{
    // Closes the innermost container. The stack does not record whether it is an object or an
    // array, so calls must nest correctly.
    FOut += '}';
    FFirst.pop_back();
    return *this;
}

TJsonWriter& TJsonWriter::BeginArray()
{
    BeforeValue();
    FOut += '[';
    FFirst.push_back(true);
    return *this;
}

TJsonWriter& TJsonWriter::EndArray()
{
    FOut += ']';
    FFirst.pop_back();
    return *this;
}

TJsonWriter& TJsonWriter::Key(std::string_view key)
{
    BeforeValue();
    AppendJsonString(FOut, key);
    FOut += ':';
    FAfterKey = true;
    return *this;
}

TJsonWriter& TJsonWriter::String(std::string_view value)
{
    BeforeValue();
    AppendJsonString(FOut, value);
    return *this;
}

TJsonWriter& TJsonWriter::Int(long long value)
{
    BeforeValue();
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    FOut.append(buf, end);
    return *this;
}

TJsonWriter& TJsonWriter::Double(double value)
{
    BeforeValue();
    if (!std::isfinite(value)) {
        FOut += "null";
        return *this;
    }
    // Shortest text that reads back as the same value, plain where that is no longer than the exponent form
    // ("50", "33.33", not "5e+01").
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    FOut.append(buf, ec == std::errc{} ? end : buf);
    return *this;
}

void TJsonWriter::FlushTo(std::ostream& out, std::size_t atLeast)
{
    // Writes and empties the buffer once it holds at least atLeast bytes; an atLeast of 0 flushes
    // whatever is pending. Flushing mid-document is fine because the comma state lives in the
    // flags, not in the text.
    if (FOut.size() >= atLeast && !FOut.empty()) {
        out.write(FOut.data(), static_cast<std::streamsize>(FOut.size()));
        FOut.clear();
    }
}

TJsonWriter& TJsonWriter::Bool(bool value)
{
    BeforeValue();
    FOut += value ? "true" : "false";
    return *this;
}

// The text goes in unchecked after the usual comma handling, so it must be one complete JSON
// value.
TJsonWriter& TJsonWriter::Raw(std::string_view json)
{
    BeforeValue();
    FOut += json;
    return *this;
}

TJsonWriter& TJsonWriter::Null()
{
    BeforeValue();
    FOut += "null";
    return *this;
}

TProgressBar::TProgressBar(std::string label, bool linesWhenNotTerminal)
    : FLabel(std::move(label)), FTerminal(StandardErrorIsTerminal()), FLines(linesWhenNotTerminal)
{
}

void TProgressBar::Update(long long done, long long total, const std::string& note)
{
    // Without a terminal, progress is either one line per update or nothing at all.
    if (!FTerminal) {
        if (FLines) {
            std::cerr << FLabel << ": " << done << "/" << total << (note.empty() ? "" : " " + note) << '\n';
        }
        return;
    }
    constexpr int kWidth = 30;
    // A total of zero or less draws an empty bar. For example, 7 of 20 gives a fraction of 0.35,
    // which fills 10 of the 30 cells.
    const double fraction = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0.0;
    const int filled = static_cast<int>(fraction * kWidth);
    // The carriage return redraws the bar over the same line on each update.
    std::cerr << '\r' << FLabel << " [" << std::string(static_cast<std::size_t>(filled), '#')
              << std::string(static_cast<std::size_t>(kWidth - filled), '.') << "] " << done << "/" << total;
    if (!note.empty()) {
        std::cerr << ' ' << note;
    }
    std::cerr << "\x1b[K" << std::flush;
    FDrawn = true;
}

void TProgressBar::Finish()
{
    // Ends the redrawn line with a newline so later output starts on a fresh line. It does nothing
    // when no bar was drawn.
    if (FTerminal && FDrawn) {
        std::cerr << '\n';
        FDrawn = false;
    }
}

} // namespace morvanel::cli

// The choice of the data folder and the first start that makes RODA.db there, on real files in a temp dir.
#include "data/DataFolder.h"
#include "data/CsvImport.h"
#include "data/Utf8Path.h"
#include "tests/TestSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace morvanel;
using namespace morvanel::test;
namespace fs = std::filesystem;

namespace {

// Holds everything a day row has after its date. Putting a yyyy-mm-dd date in front of it gives
// one complete CSV row, and its trailing newline ends that row.
const std::string kDayTail = ",81381,70007,36045,86266,43245,86597,96907,64259,29128,34418,4798,2538,4545,1644,7342,"
                             "9223,8696,4083,6273,1176,694,453,477,09,03,58,67\n";

// Binary mode keeps the bytes as given on every platform. The temporary stream closes at the end
// of the statement, so the file is complete on disk before the next call reads it.
void WriteText(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

std::string TwoDays()
{
    // Gives the header, then rows for 2005-01-01 and 2005-01-02, so a successful import leaves
    // exactly 2 rows.
    return ExpectedCsvHeader() + "\n2005-01-01" + kDayTail + "2005-01-02" + kDayTail;
}

int CountRows(const fs::path& db)
{
    // Opens a separate connection on the file, so the count reflects what was written to disk.
    return TDBConnection::OpenExisting(db)->Use(
        [](SQLite::Database& d) { return d.execAndGet("SELECT COUNT(*) FROM RODA").getInt(); });
}

// Every file left in the folder, by name.
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    // With an error code, a missing folder yields an empty list instead of an exception. The
    // failure cases rely on this when no folder should have been created.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        names.push_back(PathToUtf8(entry.path().filename()));
    }
    // Directory iteration order is unspecified, so sorting makes the comparison with a literal
    // list stable.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DataFolder, ProgramBesideRodaDbIsPortableOtherwiseTheUserDataFolder)
{
    TTempDir dir;
    const fs::path portableDir = dir / "portable";
    fs::create_directories(portableDir);
    // An empty RODA.db is enough to mark the program's own folder as portable, since its content
    // is never needed.
    WriteText(portableDir / "RODA.db", "");
    // This folder gets no RODA.db, so a program here must fall back to the user data folder.
    const fs::path installedDir = dir / "usr" / "bin";
    fs::create_directories(installedDir);

    // An empty expected folder means ChooseDataFolder must throw TDataFolderError, and then the
    // layout is not checked. On Windows, a relative or empty LOCALAPPDATA throws even when HOME or
    // XDG_DATA_HOME is set. Elsewhere an absolute XDG_DATA_HOME wins, HOME gives HOME/.local/share
    // otherwise, and LOCALAPPDATA alone throws. With no variables at all, both platforms throw.
    const struct
    {
        fs::path exeDir;
        std::map<std::string, fs::path> env;
        fs::path folder; // empty: no folder can be chosen
        TDataLayout layout;
    } cases[] = {
#ifdef _WIN32
        // The user's LOCALAPPDATA alone counts; the Linux variables mean nothing here.
        {portableDir, {{"LOCALAPPDATA", "C:\\Users\\an\\AppData\\Local"}}, portableDir, TDataLayout::Portable},
        {installedDir,
         {{"LOCALAPPDATA", "C:\\Users\\an\\AppData\\Local"}, {"HOME", "C:\\home"}},
         "C:\\Users\\an\\AppData\\Local\\morvanel",
         TDataLayout::UserData},
        {installedDir,
         {{"LOCALAPPDATA", PathFromUtf8("C:\\Users\\Nguyễn Văn Ánh\\AppData\\Local")}},
         PathFromUtf8("C:\\Users\\Nguyễn Văn Ánh\\AppData\\Local\\morvanel"),
         TDataLayout::UserData},
        {installedDir, {{"LOCALAPPDATA", "rel"}}, "", TDataLayout::UserData},
        {installedDir,
         {{"LOCALAPPDATA", ""}, {"XDG_DATA_HOME", "C:\\xdg"}, {"HOME", "C:\\home"}},
         "",
         TDataLayout::UserData},
#else
        {portableDir, {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}}, portableDir, TDataLayout::Portable},
        {installedDir, {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}}, "/xdg/morvanel", TDataLayout::UserData},
        {installedDir, {{"HOME", "/home/u"}}, "/home/u/.local/share/morvanel", TDataLayout::UserData},
        {installedDir,
         {{"HOME", PathFromUtf8("/home/Nguyễn Văn Ánh")}},
         PathFromUtf8("/home/Nguyễn Văn Ánh/.local/share/morvanel"),
         TDataLayout::UserData},
        // A relative XDG_DATA_HOME counts as not set, and so does an empty one.
        {installedDir,
         {{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/u"}},
         "/home/u/.local/share/morvanel",
         TDataLayout::UserData},
        {installedDir,
         {{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}},
         "/home/u/.local/share/morvanel",
         TDataLayout::UserData},
        {installedDir, {{"LOCALAPPDATA", "/local"}}, "", TDataLayout::UserData},
#endif
        {installedDir, {}, "", TDataLayout::UserData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(PathToUtf8(c.exeDir) + " with " + std::to_string(c.env.size()) + " variable(s), expecting " +
                     PathToUtf8(c.folder));
        // The lookup answers from the case's map and gives an empty path for any name not listed,
        // so no real environment variable is read or changed.
        const auto lookup = [&c](const char* name) {
            const auto it = c.env.find(name);
            return it == c.env.end() ? fs::path() : it->second;
        };
        if (c.folder.empty()) {
            EXPECT_THROW(ChooseDataFolder(c.exeDir, lookup), TDataFolderError);
            continue;
        }
        const TDataFolder chosen = ChooseDataFolder(c.exeDir, lookup);
        EXPECT_EQ(chosen.Folder, c.folder);
        EXPECT_EQ(chosen.Layout, c.layout);
    }
}

TEST(DataFolder, FirstStartMakesRodaDbAndLaterStartsKeepTheUsersFile)
{
    TTempDir dir;
    const fs::path csv = dir / "xsmb.csv";
    WriteText(csv, TwoDays());
    const fs::path folder = dir / "data" / "morvanel";
    // Counts calls of the callback passed to EnsureDatabase, which the test expects only when a
    // new RODA.db is made.
    int announced = 0;

    // True means this call created the file from the two-day CSV.
    EXPECT_TRUE(EnsureDatabase(folder, csv, [&] { ++announced; }));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(CountRows(folder / "RODA.db"), 2);
    // Only RODA.db remains, so the import left no temporary file or journal behind.
    EXPECT_EQ(Names(folder), std::vector<std::string>{"RODA.db"});

    // The user's changes survive the next start, even when the bundled history has gone or is damaged since.
    TDBConnection::OpenExisting(folder / "RODA.db")->Use([](SQLite::Database& d) {
        // Removing a day makes the user's file differ from the bundled history. A later re-import
        // would bring the count back to 2.
        d.exec("DELETE FROM RODA WHERE Ngay = '2005-01-01'");
    });
    // Once RODA.db exists, no bundled file raises an error, announces or touches the user's rows,
    // whether it is a valid history, garbage or missing.
    for (const std::string& bundled : {TwoDays(), std::string("not a history")}) {
        WriteText(csv, bundled);
        EXPECT_FALSE(EnsureDatabase(folder, csv, [&] { ++announced; }));
        EXPECT_FALSE(EnsureDatabase(folder, dir / "gone.csv"));
    }
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(CountRows(folder / "RODA.db"), 1);
}

TEST(DataFolder, HalfMadeFileOfAnInterruptedStartIsReplacedByACompleteOne)
{
    TTempDir dir;
    const fs::path csv = dir / "xsmb.csv";
    WriteText(csv, TwoDays());
    const fs::path folder = dir / "morvanel";
    fs::create_directories(folder);
    // What a start killed in the middle of its import leaves: its temporary file and journal, never RODA.db.
    for (const char* name : {"RODA.db.0123456789abcdef.partial", "RODA.db.0123456789abcdef.partial-journal"}) {
        WriteText(folder / name, "half a database");
        // Backdating by five minutes makes these pieces old enough to be removed. The piece
        // written below keeps the current time.
        fs::last_write_time(folder / name, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    }

    // Leftover pieces do not count as a database, so this start still creates RODA.db and returns
    // true.
    EXPECT_TRUE(EnsureDatabase(folder, csv));
    EXPECT_EQ(CountRows(folder / "RODA.db"), 2);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"RODA.db"});

    // Pieces found once RODA.db exists go too; a young one may belong to a start under way and stays.
    WriteText(folder / "RODA.db.00000000000000aa.partial", "old");
    fs::last_write_time(folder / "RODA.db.00000000000000aa.partial",
                        fs::file_time_type::clock::now() - std::chrono::minutes(5));
    WriteText(folder / "RODA.db.00000000000000bb.partial", "young");
    // RODA.db already exists, so nothing is created and the result is false, yet the old piece is
    // still removed.
    EXPECT_FALSE(EnsureDatabase(folder, csv));
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"RODA.db", "RODA.db.00000000000000bb.partial"}));
}

TEST(DataFolder, BadFolderOrBundledHistoryIsNamedAndLeavesNoRodaDb)
{
    TTempDir dir;
    const fs::path good = dir / "good.csv";
    WriteText(good, TwoDays());
    const fs::path damaged = dir / "damaged.csv";
    WriteText(damaged, ExpectedCsvHeader() + "\n2005-01-01" + kDayTail + "2005-01-02,8138" + kDayTail.substr(6));
    const fs::path headerless = dir / "headerless.csv";
    WriteText(headerless, "2005-01-01" + kDayTail);
    const fs::path empty = dir / "empty.csv";
    WriteText(empty, ExpectedCsvHeader() + "\n");
    // A regular file named "file" makes creating dir/file/morvanel fail.
    WriteText(dir / "file", "a file where a folder is needed");

    const struct
    {
        fs::path folder;
        fs::path csv;
        std::vector<std::string> fragments; // each must be in the message
    } cases[] = {
        {dir / "file" / "morvanel", good, {"Cannot create the data folder", (dir / "file" / "morvanel").string()}},
        {dir / "a", dir / "missing.csv", {"bundled history", (dir / "missing.csv").string(), "missing"}},
        {dir / "b", damaged, {damaged.string(), "damaged: line 3", "GDB \"8138\""}},
        {dir / "c", headerless, {headerless.string(), "damaged: line 1"}},
        {dir / "d", empty, {empty.string(), "holds no day"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv.filename().string() + " into " + c.folder.string());
        // ADD_FAILURE rather than FAIL lets the loop continue, and the folder check still runs
        // when no error is thrown.
        try {
            EnsureDatabase(c.folder, c.csv);
            ADD_FAILURE() << "no error";
        } catch (const TDataFolderError& e) {
            for (const std::string& fragment : c.fragments) {
                EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
            }
        }
        // Names gives an empty list both for a folder never made and for one made and then
        // emptied, so either outcome passes.
        EXPECT_EQ(Names(c.folder), std::vector<std::string>{});
    }
}

// A data folder under a user name with Vietnamese letters: the folder, its files and the messages keep them.
TEST(DataFolder, FolderWithVietnameseLettersKeepsItsNameInFilesAndMessages)
{
    TTempDir dir;
    // The user folder is not created beforehand, so EnsureDatabase has to create both levels.
    const fs::path user = dir.Path() / PathFromUtf8("Nguyễn Văn Ánh");
    const fs::path csv = dir / "xsmb.csv";
    WriteText(csv, TwoDays());

    const fs::path folder = user / "morvanel";
    EXPECT_TRUE(EnsureDatabase(folder, csv));
    // The only entry under the user folder is morvanel, spelled as given.
    EXPECT_EQ(Names(user), std::vector<std::string>{"morvanel"});
    EXPECT_EQ(CountRows(folder / "RODA.db"), 2);

    // A bundled history refused half-way leaves neither the new file nor its journal, and the message spells
    // the folder as it is.
    const fs::path other = dir.Path() / PathFromUtf8("Dữ liệu");
    WriteText(csv, ExpectedCsvHeader() + "\n2005-01-01" + kDayTail + "2005-01-02,8138" + kDayTail.substr(6));
    try {
        EnsureDatabase(other, csv);
        ADD_FAILURE() << "no error";
    } catch (const TDataFolderError& e) {
        EXPECT_NE(std::string(e.what()).find("damaged: line 3"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Names(other), std::vector<std::string>{});

    WriteText(dir.Path() / PathFromUtf8("Tệp"), "a file where a folder is needed");
    try {
        EnsureDatabase(dir.Path() / PathFromUtf8("Tệp") / "morvanel", csv);
        ADD_FAILURE() << "no error";
    } catch (const TDataFolderError& e) {
        // The message is searched for the UTF-8 spelling of the path, so letters outside ASCII
        // must survive into it.
        EXPECT_NE(std::string(e.what()).find(PathToUtf8(dir.Path() / PathFromUtf8("Tệp") / "morvanel")),
                  std::string::npos)
            << e.what();
    }
}

#ifdef _WIN32
// The variable is read in its wide form: a user name outside the ANSI code page reaches the path whole.
TEST(DataFolder, LocalAppDataWithVietnameseLettersIsReadWhole)
{
    const std::wstring value = L"C:\\Users\\Nguy\u1ec5n V\u0103n \u00c1nh\\AppData\\Local";
    // Keeps the previous value, or an empty one when it was unset, to put back at the end.
    const wchar_t* before = _wgetenv(L"LOCALAPPDATA");
    const std::wstring saved = before ? before : L"";
    // Sets the value through the wide API, so it reaches the process environment with no code page
    // conversion.
    ASSERT_EQ(_wputenv_s(L"LOCALAPPDATA", value.c_str()), 0);
    EXPECT_EQ(ReadEnvironmentPath("LOCALAPPDATA"), fs::path(value));
    // Without a lookup, ChooseDataFolder reads the real environment, so the value set above
    // decides the folder.
    EXPECT_EQ(ChooseDataFolder(fs::path(L"C:\\Program Files\\Morvanel\\bin")).Folder, fs::path(value) / "morvanel");
    _wputenv_s(L"LOCALAPPDATA", saved.c_str());
}
#endif

} // namespace

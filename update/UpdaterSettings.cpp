// The updater's settings file, DAVARurezav.ini: its table of keys, and reading and writing it.

#include "update/KQXSAutoUpdater_u.h"

#include "update/IniText.h"
#include "update/SettingsText.h"
#include "update/UpdaterFiles.h"

#ifdef _WIN32
#define SI_CONVERT_WIN32
#else
#define SI_CONVERT_ICU // Debian's SimpleIni is built with ICU and ships no ConvertUTF.h
#endif
// The settings file's reader is compiled here from the header, not taken from Debian's shared libsimpleini: that
// library brings ICU, whose loading cost every start of either program a few milliseconds. The narrow-character
// reader used here needs no ICU.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace morvanel {

namespace {

// One integer of DAVARurezav.ini: where it lives, its value when the key is missing or not a whole number, and
// the updater's property it is loaded into and saved from (a flag as 1 or 0). Loading, saving and the defaults
// all walk this one table, in its order, which is also the order of sections and keys in a file written anew.
struct TIntSetting
{
    const char* Section;
    const char* Key;
    int Default;
    int (*Get)(TKQXSAutoUpdater&);
    void (*Set)(TKQXSAutoUpdater&, int);
};

const TIntSetting kIntSettings[] = {
    {"AutoUpdate", "Enabled", 0, [](TKQXSAutoUpdater& u) { return u.AutoUpdateEnabled() ? 1 : 0; },
     [](TKQXSAutoUpdater& u, int v) { u.SetAutoUpdateEnabled(v != 0); }},
    {"AutoUpdate", "Hour", 18, [](TKQXSAutoUpdater& u) { return u.AutoUpdateHour(); },
     [](TKQXSAutoUpdater& u, int v) { u.SetAutoUpdateHour(v); }},
    {"AutoUpdate", "Minute", 45, [](TKQXSAutoUpdater& u) { return u.AutoUpdateMinute(); },
     [](TKQXSAutoUpdater& u, int v) { u.SetAutoUpdateMinute(v); }},
    {"Performance", "MaxParallelFetches", 4, [](TKQXSAutoUpdater& u) { return u.MaxParallelFetches(); },
     [](TKQXSAutoUpdater& u, int v) { u.SetMaxParallelFetches(v); }},
    {"Performance", "MaxDaysPerRun", 0, [](TKQXSAutoUpdater& u) { return u.MaxDaysPerRun(); },
     [](TKQXSAutoUpdater& u, int v) { u.SetMaxDaysPerRun(v); }},
    {"Performance", "DeadlineSeconds", 600, [](TKQXSAutoUpdater& u) { return u.DeadlineSeconds(); },
     [](TKQXSAutoUpdater& u, int v) { u.SetDeadlineSeconds(v); }},
    {"Logging", "Enabled", 1, [](TKQXSAutoUpdater& u) { return u.LogToFile() ? 1 : 0; },
     [](TKQXSAutoUpdater& u, int v) { u.SetLogToFile(v != 0); }},
    {"HTTP", "TimeoutMs", 30000, [](TKQXSAutoUpdater& u) { return u.Fetcher().TimeoutMs(); },
     [](TKQXSAutoUpdater& u, int v) { u.Fetcher().SetTimeoutMs(v); }},
    {"HTTP", "RetryCount", 3, [](TKQXSAutoUpdater& u) { return u.Fetcher().RetryCount(); },
     [](TKQXSAutoUpdater& u, int v) { u.Fetcher().SetRetryCount(v); }},
    {"HTTP", "RetryDelayMs", 2000, [](TKQXSAutoUpdater& u) { return u.Fetcher().RetryDelayMs(); },
     [](TKQXSAutoUpdater& u, int v) { u.Fetcher().SetRetryDelayMs(v); }},
};

const TIntSetting& SettingOf(std::string_view ASection, std::string_view AKey)
{
    for (const TIntSetting& s : kIntSettings) {
        if (ASection == s.Section && AKey == s.Key) {
            return s;
        }
    }
    throw std::logic_error("no setting " + std::string(ASection) + "/" + std::string(AKey));
}

// The source addresses are read ("Sources", "Source1" ...) but never written: a file without them keeps
// following the built-in addresses when those change.
constexpr const char* kSourcesSection = "Sources";

// The integer of a key, or ADefault when the key is missing or its value is not a whole number. A comment may
// follow the number ("RetryCount = 2 ; was 3").
int ReadIniInt(const CSimpleIniA& AIni, const char* ASection, const char* AKey, int ADefault)
{
    const char* text = AIni.GetValue(ASection, AKey, nullptr);
    int value = ADefault;
    if (text && TryParseIniInteger(IniValueWithoutComment(text), value)) {
        return value;
    }
    return ADefault;
}

// A file the player made read-only is never replaced: renaming a new file over it would succeed in a writable
// folder and leave it writable.
bool IsReadOnly(const std::filesystem::path& AFile)
{
    std::error_code ec;
    const std::filesystem::perms perms = std::filesystem::status(AFile, ec).permissions();
    if (ec) {
        return false;
    }
#ifndef _WIN32
    if (::access(AFile.c_str(), W_OK) != 0 && errno == EACCES) {
        return true;
    }
#endif
    return (perms & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
}

// The file's bytes; false when it cannot be opened or read.
bool ReadBytes(const std::filesystem::path& AFile, std::string& ABytes)
{
    std::ifstream in(AFile, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    ABytes = content.str();
    return !in.bad();
}

} // namespace

TDateValue TKQXSAutoUpdater::LatestResultDateIn(const std::filesystem::path& ADirectory, TDateValue AVietnamNow)
{
    const TIntSetting& hourSetting = SettingOf("AutoUpdate", "Hour");
    const TIntSetting& minuteSetting = SettingOf("AutoUpdate", "Minute");
    int hour = hourSetting.Default;
    int minute = minuteSetting.Default;
    const std::filesystem::path file = ADirectory / "DAVARurezav.ini";
    std::error_code ec;
    std::string bytes;
    if (std::filesystem::is_regular_file(file, ec) && !IsSettingsFileTooLarge(file) && ReadBytes(file, bytes)) {
        const TSettingsText text = DecodeSettingsBytes(bytes);
        CSimpleIniA ini;
        ini.SetUnicode(true);
        if (text.Ok && ini.LoadData(text.Utf8) >= 0) {
            hour = ReadIniInt(ini, hourSetting.Section, hourSetting.Key, hourSetting.Default);
            minute = ReadIniInt(ini, minuteSetting.Section, minuteSetting.Key, minuteSetting.Default);
        }
    }
    return LatestResultDate(AVietnamNow, hour, minute);
}

void TKQXSAutoUpdater::ApplyDefaultSettings()
{
    FLoadedSettings.clear();
    for (const TIntSetting& s : kIntSettings) {
        s.Set(*this, s.Default);
        FLoadedSettings.push_back(s.Default);
    }
}

void TKQXSAutoUpdater::LoadSettings()
{
    std::error_code ec;
    if (!std::filesystem::exists(FConfigFile, ec)) {
        Log("Config file not found, using defaults");
        return;
    }
    if (IsSettingsFileTooLarge(FConfigFile)) {
        Log("Config file \"" + FConfigFile.string() + "\" is larger than 1 MB; not read, using defaults");
        return;
    }
    CSimpleIniA ini;
    ini.SetUnicode(true);
    // An unreadable file reads like an empty one: every key keeps its default. Something that is not a file (a
    // folder of that name) is not read at all: its reported size would make the reader ask for absurd memory.
    std::string bytes;
    if (std::filesystem::is_regular_file(FConfigFile, ec) && ReadBytes(FConfigFile, bytes)) {
        const TSettingsText text = DecodeSettingsBytes(bytes);
        if (!text.Ok) {
            Log("Config file \"" + FConfigFile.string() + "\" is not text this program can read (" + text.Why +
                "); not read and left as it is, using defaults");
            return;
        }
        ini.LoadData(text.Utf8);
    }
    // Each value is stored as soon as it is read, so "Logging/Enabled" already decides where the next line goes.
    FLoadedSettings.clear();
    for (const TIntSetting& s : kIntSettings) {
        const int value = ReadIniInt(ini, s.Section, s.Key, s.Default);
        s.Set(*this, value);
        FLoadedSettings.push_back(value);
    }
    TKQXSFetcher& fetcher = Fetcher();
    for (int i = 0; i < TKQXSFetcher::kSourceCount; ++i) {
        const std::string key = "Source" + std::to_string(i + 1);
        if (const char* base = ini.GetValue(kSourcesSection, key.c_str(), nullptr)) {
            fetcher.SetSourceBase(i, base);
        }
    }
    Log("Settings loaded from config file");
}

void TKQXSAutoUpdater::SaveSettings()
{
    try {
        std::error_code ec;
        const bool exists = std::filesystem::exists(FConfigFile, ec);
        TSettingsEncoding encoding = TSettingsEncoding::Utf8;
        std::string before;
        if (exists) {
            if (!std::filesystem::is_regular_file(FConfigFile, ec)) {
                throw std::runtime_error("cannot read \"" + FConfigFile.string() + "\": not a file");
            }
            if (IsSettingsFileTooLarge(FConfigFile)) {
                // It was not read either; replacing it would lose whatever the user keeps in it.
                throw std::runtime_error("\"" + FConfigFile.string() + "\" is larger than 1 MB; left as it is");
            }
            std::string bytes;
            if (!ReadBytes(FConfigFile, bytes)) {
                // Writing now would lose the sections and keys that could not be read.
                throw std::runtime_error("cannot read \"" + FConfigFile.string() + "\": " + std::strerror(errno));
            }
            const TSettingsText read = DecodeSettingsBytes(bytes);
            if (!read.Ok) {
                throw std::runtime_error("\"" + FConfigFile.string() + "\" is not text this program can read (" +
                                         read.Why + "); left as it is");
            }
            encoding = read.Encoding;
            before = read.Utf8;
        }
        // The file is the player's: only the values that differ from what it says are written, each in place,
        // and every other byte stays.
        TIniText ini(before);
        for (std::size_t i = 0; i < std::size(kIntSettings); ++i) {
            const TIntSetting& s = kIntSettings[i];
            const int value = s.Get(*this);
            const std::optional<std::string> written = ini.Value(s.Section, s.Key);
            int inFile = 0;
            if (written && TryParseIniInteger(IniValueWithoutComment(*written), inFile)) {
                if (inFile == value) {
                    continue;
                }
            } else if (written && i < FLoadedSettings.size() && value == FLoadedSettings[i]) {
                // A value the reader could not take (the run used the default): the player's text stays until the
                // program changes the setting.
                continue;
            }
            ini.Set(s.Section, s.Key, std::to_string(value));
        }
        const std::string after = ini.Text();
        if (exists && after == before) {
            Log("Settings unchanged; config file left as it is");
            return;
        }
        // The reader has quirks of its own (a '[' alone on a line swallows the lines after it); a file it would
        // read differently from what was meant is left as it is rather than changed into one that lies.
        CSimpleIniA check;
        check.SetUnicode(true);
        const bool readsBack = check.LoadData(after) >= 0 &&
                               std::all_of(std::begin(kIntSettings), std::end(kIntSettings), [&](const TIntSetting& s) {
                                   return ReadIniInt(check, s.Section, s.Key, s.Default) == s.Get(*this);
                               });
        if (!readsBack) {
            throw std::runtime_error("\"" + FConfigFile.string() +
                                     "\" holds lines that would make the new values read otherwise; left as it is");
        }
        if (exists && IsReadOnly(FConfigFile)) {
            throw std::runtime_error("\"" + FConfigFile.string() +
                                     "\" is read-only; left as it is, the values of this run are not saved");
        }
        // Replaced in one step: a crash while writing, or another program saving at the same time, never
        // leaves an empty or partial file.
        std::string why;
        if (!ReplaceFileWhole(FConfigFile, EncodeSettingsText(after, encoding), why)) {
            throw std::runtime_error(why);
        }
        Log("Settings saved to config file");
    } catch (const std::exception& e) {
        Log(std::string("Error saving settings: ") + e.what());
    }
}

} // namespace morvanel

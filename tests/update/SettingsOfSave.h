#pragma once
// Numbered versions of DAVARurezav.ini for the tests that kill or race programs saving it: save i writes settings
// that all follow from i, so a file whose keys name different saves, lacks a key, or has a line cut short is
// told apart from a whole one.

#include <map>
#include <optional>
#include <string>

namespace morvanel::test {

struct TSettingsOfSave
{
    int Hour;
    int Minute;
    int MaxParallelFetches;
    int TimeoutMs;
    int RetryCount;
    int RetryDelayMs;
};

// The values of save i (i >= 0); their texts grow longer as i grows, so two saves differ in length too.
inline TSettingsOfSave SettingsOfSave(long i)
{
    const int n = static_cast<int>(i);
    return {n % 24, n % 60, n, 100000 + n, n % 7 + 1, n * 3};
}

// The user's own section that every save must keep: lines the program does not know.
inline std::string UserNotes(int ACount)
{
    std::string text = "[Notes]\n";
    for (int k = 0; k < ACount; ++k) {
        text += "Note" + std::to_string(k) + "=kept line " + std::to_string(k) + " of the user's own notes\n";
    }
    return text;
}

// A whole settings file of save i, as the tests write it before the first save.
inline std::string SettingsText(long i, const std::string& ASourceBase, int ANotes)
{
    const TSettingsOfSave s = SettingsOfSave(i);
    std::string ini = "[AutoUpdate]\nEnabled=0\nHour=" + std::to_string(s.Hour) +
                      "\nMinute=" + std::to_string(s.Minute) +
                      "\n[Performance]\nMaxParallelFetches=" + std::to_string(s.MaxParallelFetches) +
                      "\nMaxDaysPerRun=0\nDeadlineSeconds=600\n[Logging]\nEnabled=0\n[HTTP]\nTimeoutMs=" +
                      std::to_string(s.TimeoutMs) + "\nRetryCount=" + std::to_string(s.RetryCount) +
                      "\nRetryDelayMs=" + std::to_string(s.RetryDelayMs) + "\n[Sources]\n";
    for (int k = 1; k <= 3; ++k) {
        ini += "Source" + std::to_string(k) + "=" + ASourceBase + "\n";
    }
    return ini + UserNotes(ANotes);
}

// The save whose whole file AText is, or nothing with the reason in AWhy: every key of SettingsText exactly once,
// the sources and notes as written, the program's keys all of one save.
inline std::optional<long> SaveOfSettingsText(const std::string& AText, const std::string& ASourceBase, int ANotes,
                                              std::string& AWhy)
{
    std::map<std::string, std::string> keys;
    std::string section;
    std::size_t at = 0;
    while (at < AText.size()) {
        const std::size_t end = AText.find('\n', at);
        if (end == std::string::npos) {
            AWhy = "last line without its line break: \"" + AText.substr(at) + "\"";
            return std::nullopt;
        }
        std::string line = AText.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || section.empty()) {
            AWhy = "not a key line: \"" + line + "\"";
            return std::nullopt;
        }
        if (!keys.emplace(section + "/" + line.substr(0, eq), line.substr(eq + 1)).second) {
            AWhy = "key twice: \"" + line + "\"";
            return std::nullopt;
        }
    }
    const auto found = keys.find("Performance/MaxParallelFetches");
    if (found == keys.end()) {
        AWhy = "no Performance/MaxParallelFetches";
        return std::nullopt;
    }
    long save = -1;
    try {
        save = std::stol(found->second);
    } catch (const std::exception&) {
    }
    if (save < 0) {
        AWhy = "MaxParallelFetches=" + found->second;
        return std::nullopt;
    }
    // The expected file, read the same way.
    std::map<std::string, std::string> expected;
    section.clear();
    const std::string whole = SettingsText(save, ASourceBase, ANotes);
    for (std::size_t pos = 0, end; pos < whole.size(); pos = end + 1) {
        end = whole.find('\n', pos);
        const std::string line = whole.substr(pos, end - pos);
        if (line.front() == '[') {
            section = line.substr(1, line.size() - 2);
        } else {
            const std::size_t eq = line.find('=');
            expected.emplace(section + "/" + line.substr(0, eq), line.substr(eq + 1));
        }
    }
    if (keys != expected) {
        for (const auto& [key, value] : expected) {
            const auto it = keys.find(key);
            if (it == keys.end() || it->second != value) {
                AWhy = "save " + std::to_string(save) + ": " + key + " is " +
                       (it == keys.end() ? std::string("missing") : "\"" + it->second + "\"") + ", not \"" + value +
                       "\"";
                return std::nullopt;
            }
        }
        AWhy = "save " + std::to_string(save) + ": keys that no save writes";
        return std::nullopt;
    }
    return save;
}

} // namespace morvanel::test

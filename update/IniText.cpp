#include "update/IniText.h"

#include <algorithm>

namespace morvanel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A section name no header can give (it holds a line break).
const std::string kNoSection = "\n";

// Within a line, what the reader skips around names and values.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Section and key names are compared as the reader does for the program's own (ASCII) names.
std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return out;
}

} // namespace

std::string_view IniValueWithoutComment(std::string_view AValue)
{
    const std::size_t comment = AValue.find_first_of(";#");
    return Trim(AValue.substr(0, comment));
}

TIniText::TIniText(std::string_view AText)
{
    if (AText.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        FByteOrderMark = kByteOrderMark;
        AText.remove_prefix(kByteOrderMark.size());
    }
    std::string section;
    while (!AText.empty()) {
        // A line ends at CR LF, LF or a lone CR, as the reader's lines do.
        const std::size_t end = AText.find_first_of("\r\n");
        TLine line;
        const std::string_view content = AText.substr(0, end);
        if (end == std::string_view::npos) {
            AText = {};
        } else {
            const bool crlf = AText[end] == '\r' && end + 1 < AText.size() && AText[end + 1] == '\n';
            line.End = std::string(AText.substr(end, crlf ? 2 : 1));
            AText.remove_prefix(end + line.End.size());
        }
        if (FLineEnd.empty()) {
            FLineEnd = line.End;
        }
        line.Content = std::string(content);
        const std::string_view trimmed = Trim(content);
        if (!trimmed.empty() && trimmed.front() == '[') {
            const std::size_t close = trimmed.find(']');
            if (close != std::string_view::npos) {
                section = Lower(Trim(trimmed.substr(1, close - 1)));
                line.Header = true;
            } else {
                // The reader puts the keys after a header without ']' into no section the program knows, until
                // the next header.
                section = kNoSection;
            }
        } else if (!trimmed.empty() && trimmed.front() != ';' && trimmed.front() != '#') {
            const std::size_t equals = trimmed.find('=');
            if (equals != std::string_view::npos && equals > 0) {
                line.Key = Lower(Trim(trimmed.substr(0, equals)));
            }
        }
        line.Section = section;
        FLines.push_back(std::move(line));
    }
    if (FLineEnd.empty()) {
        FLineEnd.assign(1, '\n');
    }
}

long TIniText::FindKey(const std::string& ASection, const std::string& AKey) const
{
    for (std::size_t i = FLines.size(); i-- > 0;) {
        if (!FLines[i].Key.empty() && FLines[i].Key == AKey && FLines[i].Section == ASection) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

std::optional<std::string> TIniText::Value(std::string_view ASection, std::string_view AKey) const
{
    const long at = FindKey(Lower(ASection), Lower(AKey));
    if (at < 0) {
        return std::nullopt;
    }
    const std::string& content = FLines[static_cast<std::size_t>(at)].Content;
    return content.substr(content.find('=') + 1);
}

void TIniText::Set(std::string_view ASection, std::string_view AKey, std::string_view AValue)
{
    const std::string section = Lower(ASection);
    const long at = FindKey(section, Lower(AKey));
    if (at >= 0) {
        std::string& content = FLines[static_cast<std::size_t>(at)].Content;
        std::size_t start = content.find('=') + 1;
        while (start < content.size() && IsBlank(content[start])) {
            ++start;
        }
        std::size_t end = std::min(content.find_first_of(";#", start), content.size());
        while (end > start && IsBlank(content[end - 1])) {
            --end;
        }
        content.replace(start, end - start, AValue);
        return;
    }
    TLine keyLine;
    keyLine.Content = std::string(AKey) + "=" + std::string(AValue);
    keyLine.End = FLineEnd;
    keyLine.Section = section;
    keyLine.Key = Lower(AKey);
    // After the last key of the section's last block, or right after its header when the block has none.
    long after = -1;
    for (std::size_t i = FLines.size(); i-- > 0;) {
        if (FLines[i].Section == section && (FLines[i].Header || !FLines[i].Key.empty())) {
            after = static_cast<long>(i);
            break;
        }
    }
    if (after < 0) {
        // A new section at the end, set off by a blank line.
        if (!FLines.empty() && FLines.back().End.empty()) {
            FLines.back().End = FLineEnd;
        }
        if (!FLines.empty() && !Trim(FLines.back().Content).empty()) {
            FLines.push_back({"", FLineEnd, FLines.back().Section, "", false});
        }
        TLine header;
        header.Content.append(1, '[').append(ASection).append(1, ']');
        header.End = FLineEnd;
        header.Section = section;
        header.Header = true;
        FLines.push_back(std::move(header));
        FLines.push_back(std::move(keyLine));
        return;
    }
    TLine& before = FLines[static_cast<std::size_t>(after)];
    if (before.End.empty()) {
        before.End = FLineEnd;
    }
    FLines.insert(FLines.begin() + after + 1, std::move(keyLine));
}

std::string TIniText::Text() const
{
    std::string text = FByteOrderMark;
    for (const TLine& line : FLines) {
        text += line.Content;
        text += line.End;
    }
    return text;
}

} // namespace morvanel

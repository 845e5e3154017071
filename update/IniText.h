#pragma once
// The text of a settings file as the player wrote it, for changing the values of some keys while every other byte
// stays: comments, lines the program does not know, a key or a section given twice, blanks, the byte-order mark and
// the line ends. A key is found where the settings reader (SimpleIni) takes its value from: section and key names
// matched without regard to case, blanks around them ignored, the last line of the key in any block of its section.
// Lines starting with ';' or '#' are comments. Plain value; any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvanel {

// The value of a key line without a comment after it (from the first ';' or '#' on) and without blanks around it:
// "2" of " 2 ; the old value was 3".
std::string_view IniValueWithoutComment(std::string_view AValue);

class TIniText
{
public:
    // AText: UTF-8, with or without its byte-order mark; lines end with CR LF, LF or a lone CR.
    explicit TIniText(std::string_view AText);

    // The text after '=' on the key's line, as written (blanks and a comment included); nothing when the file has
    // no such key.
    std::optional<std::string> Value(std::string_view ASection, std::string_view AKey) const;

    // Makes AValue the key's value. On the key's line only the value is replaced: the blanks around '=' and a
    // comment after the value stay. A missing key gets a line "Key=Value" after the last key of its section (in
    // the section's last block); a missing section gets a block at the end, after a blank line. New lines end as
    // the file's first line does (LF in a file without one).
    void Set(std::string_view ASection, std::string_view AKey, std::string_view AValue);

    // The whole text, byte-order mark included.
    std::string Text() const;

private:
    struct TLine
    {
        std::string Content; // without its line end
        std::string End;     // "\r\n", "\n", "\r", or "" for a last line without one
        std::string Section; // lower case: the section the line is in (empty before the first header)
        std::string Key;     // lower case; empty unless the line is a key line
        bool Header = false;
    };

    // The index of the key's line, or -1.
    long FindKey(const std::string& ASection, const std::string& AKey) const;

    std::string FByteOrderMark;
    std::vector<TLine> FLines;
    std::string FLineEnd;
};

} // namespace morvanel

#pragma once
// A minimal scanner for result pages: tags in order, attributes, classes and cleaned cell text. Enough to walk
// the tables of a result page, not a document tree. Plain functions of the text; safe from any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvanel::page {

bool IsAsciiDigit(char c);
bool IsBlank(char c);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Blanks, control characters and no-break spaces (U+00A0 in UTF-8) off both ends.
std::string_view TrimText(std::string_view text);

struct TTag
{
    std::size_t Begin = 0; // the '<'
    std::size_t End = 0;   // one past the '>'
    std::string_view Name; // as written
    std::string_view Attributes;
    bool Closing = false;
};

// The next tag at or after APos. Comments are skipped, and so is the content of script and style elements (it
// may hold markup-like text). False when no tag is left.
bool NextTag(std::string_view APage, std::size_t& APos, TTag& ATag);

// The value of an attribute (quoted or not); empty, with *AFound false, when the tag has no such attribute.
std::string_view Attribute(std::string_view AAttributes, std::string_view AName, bool* AFound = nullptr);

bool HasClass(std::string_view AAttributes, std::string_view AClass);

// Text between tags, entities decoded, "+" read as a blank (some pages mark numbers with it), trimmed.
std::string CleanText(std::string_view ARaw);

// Appends the UTF-8 bytes of a code point (0 .. 0x10FFFF).
void AppendUtf8(std::string& AOut, std::uint32_t ACode);

// The length (1 to 4) of the well-formed UTF-8 sequence that starts at APos, or 0 when the bytes there are
// malformed: a stray or truncated sequence, an overlong form, a surrogate or a value past U+10FFFF.
// REQUIRES: APos < ABytes.size().
std::size_t Utf8SequenceLength(std::string_view ABytes, std::size_t APos);

} // namespace morvanel::page

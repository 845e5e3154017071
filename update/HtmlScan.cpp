/*
 * Scans result-page markup by hand. NextTag steps through the text tag by tag, and Attribute and
 * HasClass pick values out of a tag's attribute text. Text between tags goes through CleanText,
 * which decodes entities, reads '+' as a blank and trims. AppendUtf8 writes decoded character
 * references, and Utf8SequenceLength checks incoming bytes. The views these functions return point
 * into the text they were given, so that text must outlive them.
 */
#include "update/HtmlScan.h"

#include "update/ResultPageReaders.h"

#include <algorithm>
#include <cstdint>

namespace morvanel {

namespace {

// ASCII-only lowering, so UTF-8 bytes and the locale play no part.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

using page::IsAsciiDigit;

// Decodes the named entities of the table and decimal or hex character references; anything else
// is copied as written. Example: "a&lt;b &x c" gives "a<b &x c", because the second '&' has no ';'
// after it.
std::string DecodeHtmlEntities(std::string_view AText)
{
    std::string out;
    out.reserve(AText.size());
    std::size_t p = 0;
    while (p < AText.size()) {
        const std::size_t amp = AText.find('&', p);
        if (amp == std::string_view::npos) {
            out.append(AText.substr(p));
            break;
        }
        out.append(AText.substr(p, amp - p));
        const std::size_t semi = AText.find(';', amp + 1);
        // With semi - amp at most 10, an entity name has at most 9 bytes, so a lone '&' cannot
        // swallow text up to a distant ';'.
        if (semi == std::string_view::npos || semi - amp > 10) {
            out += '&';
            p = amp + 1;
            continue;
        }
        const std::string_view name = AText.substr(amp + 1, semi - amp - 1);
        // "&nbsp;" becomes an ASCII blank rather than U+00A0.
        static const std::pair<std::string_view, std::string_view> kNamed[] = {
            {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "},
        };
        bool done = false;
        for (const auto& [entity, text] : kNamed) {
            if (name == entity) {
                out.append(text);
                done = true;
                break;
            }
        }
        if (!done && name.size() >= 2 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            unsigned long code = 0;
            // At most 7 digits keeps code well inside unsigned long while parsing, since 7 hex
            // digits stay below 2^28. Example: "#x41" gives digits "41" and code 0x41, appended as
            // "A".
            bool ok = !digits.empty() && digits.size() <= 7;
            for (char c : digits) {
                int v = -1;
                if (IsAsciiDigit(c)) {
                    v = c - '0';
                } else if (hex && Lower(c) >= 'a' && Lower(c) <= 'f') {
                    v = Lower(c) - 'a' + 10;
                }
                if (v < 0) {
                    ok = false;
                    break;
                }
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(v);
            }
            // Zero, values past U+10FFFF and surrogates are left undecoded. "&#160;" becomes a
            // blank, like "&nbsp;".
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                page::AppendUtf8(out, code == 0xA0 ? 0x20 : code);
                done = true;
            }
        }
        if (done) {
            p = semi + 1;
        } else {
            // A failed reference keeps its '&', and scanning resumes just after it, so the rest is
            // copied as text.
            out += '&';
            p = amp + 1;
        }
    }
    return out;
}

namespace page {

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsBlank(char c)
{
    // Every byte up to 32 counts as blank, so control characters are trimmed and split on too.
    return static_cast<unsigned char>(c) <= 32;
}

// Blanks, control characters and no-break spaces (U+00A0 in UTF-8) off both ends.
std::string_view TrimText(std::string_view text)
{
    while (true) {
        if (!text.empty() && IsBlank(text.front())) {
            text.remove_prefix(1);
        } else if (text.size() >= 2 && text.substr(0, 2) == "\xC2\xA0") {
            text.remove_prefix(2);
        } else {
            break;
        }
    }
    while (true) {
        if (!text.empty() && IsBlank(text.back())) {
            text.remove_suffix(1);
        } else if (text.size() >= 2 && text.substr(text.size() - 2) == "\xC2\xA0") {
            text.remove_suffix(2);
        } else {
            break;
        }
    }
    return text;
}

// The next tag at or after APos. Comments are skipped, and so is the content of script and style elements (it
// may hold markup-like text). False when no tag is left.
bool NextTag(std::string_view APage, std::size_t& APos, TTag& ATag)
{
    while (true) {
        const std::size_t lt = APage.find('<', APos);
        // A '<' as the last byte cannot start a tag, so the scan ends there.
        if (lt == std::string_view::npos || lt + 1 >= APage.size()) {
            APos = APage.size();
            return false;
        }
        // An unterminated comment consumes the rest of the page.
        if (APage.compare(lt, 4, "<!--") == 0) {
            const std::size_t close = APage.find("-->", lt + 4);
            APos = close == std::string_view::npos ? APage.size() : close + 3;
            continue;
        }
        std::size_t p = lt + 1;
        const bool closing = APage[p] == '/';
        if (closing) {
            ++p;
        }
        // A '<' not followed by a letter (after an optional '/') is text, as in "a < b", and the
        // scan resumes one byte later.
        if (p >= APage.size() || !std::isalpha(static_cast<unsigned char>(APage[p]))) {
            APos = lt + 1;
            continue;
        }
        const std::size_t nameBegin = p;
        // The name stops at a blank, '>' or '/', so "<br/>" gives the name "br".
        while (p < APage.size() && !IsBlank(APage[p]) && APage[p] != '>' && APage[p] != '/') {
            ++p;
        }
        const std::size_t nameEnd = p;
        // The attributes run to the first '>' outside quotes.
        char quote = 0;
        while (p < APage.size() && (quote != 0 || APage[p] != '>')) {
            if (quote != 0) {
                if (APage[p] == quote) {
                    quote = 0;
                }
            } else if ((APage[p] == '"' || APage[p] == '\'') && p > 0 && APage[p - 1] == '=') {
                quote = APage[p];
            }
            ++p;
        }
        ATag.Begin = lt;
        // A tag without '>' runs to the end of the page.
        ATag.End = p < APage.size() ? p + 1 : APage.size();
        ATag.Name = APage.substr(nameBegin, nameEnd - nameBegin);
        ATag.Attributes = APage.substr(nameEnd, (p < APage.size() ? p : APage.size()) - nameEnd);
        ATag.Closing = closing;
        APos = ATag.End;
        // For script and style, APos jumps to the next "</name" (compared without case) or to the
        // page end, so the next call returns the closing tag. Example: "<script>if(a<b)</script>"
        // yields script, then /script.
        if (!closing && (EqualsNoCase(ATag.Name, "script") || EqualsNoCase(ATag.Name, "style"))) {
            const std::string close = "</" + std::string(ATag.Name);
            std::size_t q = ATag.End;
            while (q < APage.size()) {
                const std::size_t at = APage.find("</", q);
                if (at == std::string_view::npos) {
                    q = APage.size();
                    break;
                }
                if (EqualsNoCase(APage.substr(at, close.size()), close)) {
                    q = at;
                    break;
                }
                q = at + 2;
            }
            APos = q;
        }
        return true;
    }
}

// The value of an attribute (quoted or not); empty, with *AFound false, when the tag has no such attribute.
std::string_view Attribute(std::string_view AAttributes, std::string_view AName, bool* AFound)
{
    std::size_t p = 0;
    const std::size_t n = AAttributes.size();
    while (p < n) {
        // Blanks and '/' between attributes are skipped, so a self-closing slash is not read as a
        // name.
        while (p < n && (IsBlank(AAttributes[p]) || AAttributes[p] == '/')) {
            ++p;
        }
        const std::size_t nameBegin = p;
        while (p < n && !IsBlank(AAttributes[p]) && AAttributes[p] != '=' && AAttributes[p] != '/') {
            ++p;
        }
        const std::string_view name = AAttributes.substr(nameBegin, p - nameBegin);
        while (p < n && IsBlank(AAttributes[p])) {
            ++p;
        }
        std::string_view value;
        // An attribute without '=' has an empty value but still counts as found.
        if (p < n && AAttributes[p] == '=') {
            ++p;
            while (p < n && IsBlank(AAttributes[p])) {
                ++p;
            }
            if (p < n && (AAttributes[p] == '"' || AAttributes[p] == '\'')) {
                const char quote = AAttributes[p++];
                // An unclosed quote runs the value to the end of the attributes.
                const std::size_t close = AAttributes.find(quote, p);
                const std::size_t end = close == std::string_view::npos ? n : close;
                value = AAttributes.substr(p, end - p);
                p = end == n ? n : end + 1;
            } else {
                const std::size_t begin = p;
                while (p < n && !IsBlank(AAttributes[p])) {
                    ++p;
                }
                value = AAttributes.substr(begin, p - begin);
            }
        }
        if (!name.empty() && EqualsNoCase(name, AName)) {
            if (AFound) {
                *AFound = true;
            }
            return value;
        }
        // A nameless item, as in "=x", never matches AName, and one more byte is skipped before
        // the next name is read.
        if (name.empty() && p < n) {
            ++p;
        }
    }
    if (AFound) {
        *AFound = false;
    }
    return {};
}

bool HasClass(std::string_view AAttributes, std::string_view AClass)
{
    // Classes match exactly and with case, one blank-separated token at a time. Example:
    // class="cell  total" matches "total" but not "tot".
    std::string_view classes = Attribute(AAttributes, "class");
    while (!classes.empty()) {
        while (!classes.empty() && IsBlank(classes.front())) {
            classes.remove_prefix(1);
        }
        std::size_t end = 0;
        while (end < classes.size() && !IsBlank(classes[end])) {
            ++end;
        }
        if (classes.substr(0, end) == AClass) {
            return true;
        }
        classes.remove_prefix(end);
    }
    return false;
}

// Text between tags, entities decoded, "+" read as a blank (some pages mark numbers with it), trimmed.
std::string CleanText(std::string_view ARaw)
{
    std::string text = DecodeHtmlEntities(ARaw);
    // '+' is replaced after decoding, so "&#43;" also becomes a blank.
    std::replace(text.begin(), text.end(), '+', ' ');
    return std::string(TrimText(text));
}

void AppendUtf8(std::string& AOut, std::uint32_t ACode)
{
    // The byte count follows the code point's range. Example: 0xE9 gives C3 A9.
    if (ACode < 0x80) {
        AOut += static_cast<char>(ACode);
    } else if (ACode < 0x800) {
        AOut += static_cast<char>(0xC0 | (ACode >> 6));
        AOut += static_cast<char>(0x80 | (ACode & 0x3F));
    } else if (ACode < 0x10000) {
        AOut += static_cast<char>(0xE0 | (ACode >> 12));
        AOut += static_cast<char>(0x80 | ((ACode >> 6) & 0x3F));
        AOut += static_cast<char>(0x80 | (ACode & 0x3F));
    } else {
        AOut += static_cast<char>(0xF0 | (ACode >> 18));
        AOut += static_cast<char>(0x80 | ((ACode >> 12) & 0x3F));
        AOut += static_cast<char>(0x80 | ((ACode >> 6) & 0x3F));
        AOut += static_cast<char>(0x80 | (ACode & 0x3F));
    }
}

std::size_t Utf8SequenceLength(std::string_view ABytes, std::size_t APos)
{
    const auto* p = reinterpret_cast<const unsigned char*>(ABytes.data());
    const unsigned char c = p[APos];
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
        return 1;
    }
    // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms, and bytes from 0xF5 up
    // could only start values past U+10FFFF. Those, and a lone continuation byte 0x80 to 0xBF,
    // return 0 at once.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed.
    if (APos + len > ABytes.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < len; ++k) {
        if ((p[APos + k] & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (p[APos + k] & 0x3Fu);
    }
    // Overlong three- and four-byte forms and surrogates show only in the decoded value. Example:
    // E0 80 80 decodes to 0 and returns 0, while E2 82 AC decodes to U+20AC and returns 3.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
        return 0;
    }
    return len;
}

} // namespace page

} // namespace morvanel

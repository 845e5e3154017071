/*
 * Turns the raw bytes of the settings file into UTF-8 text, or refuses them with a reason, and
 * turns edited text back into bytes of the same encoding. DecodeSettingsBytes picks the form from
 * the first two bytes. A UTF-16 byte-order mark sends the bytes to DecodeUtf16. Any other bytes
 * must hold no NUL and pass a full UTF-8 check, and are then kept as they are. The Encoding
 * recorded in the result is what EncodeSettingsText needs later to write the text back in the form
 * it was read.
 */
#include "update/SettingsText.h"

#include "update/HtmlScan.h"

#include <cstdint>
#include <vector>

namespace morvanel {

namespace {

// The offset of the first byte that breaks UTF-8 (overlong forms, surrogates and values past U+10FFFF
// included), or npos when the bytes are valid.
std::size_t FirstInvalidUtf8(std::string_view ABytes)
{
    // i moves by whole sequences, so a length of 0 stops at the lead byte of the broken sequence,
    // and that offset is the one reported.
    for (std::size_t i = 0; i < ABytes.size();) {
        const std::size_t len = page::Utf8SequenceLength(ABytes, i);
        if (len == 0) {
            return i;
        }
        i += len;
    }
    return std::string_view::npos;
}

// Ok stays false and Encoding stays Utf8; callers use only Why.
TSettingsText Refused(std::string AWhy)
{
    TSettingsText text;
    text.Why = std::move(AWhy);
    return text;
}

TSettingsText DecodeUtf16(std::string_view ABytes, bool ABigEndian)
{
    TSettingsText text;
    // Set before the checks, but every refusal below returns a new text from Refused, so only a
    // successful decode carries a UTF-16 encoding.
    text.Encoding = ABigEndian ? TSettingsEncoding::Utf16BE : TSettingsEncoding::Utf16LE;
    if (ABytes.size() % 2 != 0) {
        return Refused("UTF-16 with an odd number of bytes");
    }
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(ABytes[i]);
        const auto b = static_cast<unsigned char>(ABytes[i + 1]);
        // Joins two bytes into one code unit in the file's byte order; for example, the bytes 41
        // 00 read little-endian give 0x0041.
        return static_cast<std::uint32_t>(ABigEndian ? (a << 8) | b : (b << 8) | a);
    };
    // Starts at 2 to step over the byte-order mark, which is not copied into Utf8. The offsets in
    // the reasons count the mark's bytes too.
    for (std::size_t i = 2; i < ABytes.size(); i += 2) {
        std::uint32_t code = unit(i);
        if (code == 0) {
            return Refused("a NUL character at offset " + std::to_string(i));
        }
        if (code >= 0xD800 && code <= 0xDBFF) {
            // The low half is read only when both of its bytes exist; otherwise low is 0, which
            // fails the range test. For example, D83D followed by DE00 gives 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600, and the extra i += 2 steps past the low half.
            const std::uint32_t low = i + 3 < ABytes.size() ? unit(i + 2) : 0;
            if (low < 0xDC00 || low > 0xDFFF) {
                return Refused("UTF-16 with a broken surrogate pair at offset " + std::to_string(i));
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return Refused("UTF-16 with a broken surrogate pair at offset " + std::to_string(i));
        }
        page::AppendUtf8(text.Utf8, code);
    }
    text.Ok = true;
    return text;
}

} // namespace

TSettingsText DecodeSettingsBytes(std::string_view ABytes)
{
    // FF FE is the little-endian mark, and FE FF below is the big-endian one.
    if (ABytes.size() >= 2 && ABytes[0] == '\xFF' && ABytes[1] == '\xFE') {
        return DecodeUtf16(ABytes, false);
    }
    if (ABytes.size() >= 2 && ABytes[0] == '\xFE' && ABytes[1] == '\xFF') {
        return DecodeUtf16(ABytes, true);
    }
    // A NUL is checked on its own before the UTF-8 scan, so its offset is what the reason names.
    if (const std::size_t nul = ABytes.find('\0'); nul != std::string_view::npos) {
        return Refused("a NUL byte at offset " + std::to_string(nul));
    }
    if (const std::size_t bad = FirstInvalidUtf8(ABytes); bad != std::string_view::npos) {
        return Refused("not UTF-8 text (byte " + std::to_string(static_cast<unsigned char>(ABytes[bad])) +
                       " at offset " + std::to_string(bad) + ")");
    }
    TSettingsText text;
    text.Ok = true;
    // A UTF-8 byte-order mark, if present, stays in the text, so writing the text back keeps it.
    text.Utf8 = std::string(ABytes);
    return text;
}

std::string EncodeSettingsText(const std::string& AUtf8, TSettingsEncoding AEncoding)
{
    if (AEncoding == TSettingsEncoding::Utf8) {
        return AUtf8;
    }
    const bool big = AEncoding == TSettingsEncoding::Utf16BE;
    std::string out;
    const auto put = [&](std::uint32_t u) {
        const auto hi = static_cast<char>((u >> 8) & 0xFF);
        const auto lo = static_cast<char>(u & 0xFF);
        out += big ? hi : lo;
        out += big ? lo : hi;
    };
    // The mark is written first, so reading the output again picks the same UTF-16 form.
    put(0xFEFF);
    const auto* p = reinterpret_cast<const unsigned char*>(AUtf8.data());
    std::size_t i = 0;
    while (i < AUtf8.size()) {
        // Relies on the REQUIRES: the lead byte alone sets the length (4, 3 or 2; ASCII stays 1),
        // and no byte is checked.
        std::uint32_t cp = p[i];
        std::size_t len = 1;
        if (cp >= 0xF0) {
            cp &= 0x07u;
            len = 4;
        } else if (cp >= 0xE0) {
            cp &= 0x0Fu;
            len = 3;
        } else if (cp >= 0xC0) {
            cp &= 0x1Fu;
            len = 2;
        }
        // Stops at the end of the text, so a sequence cut short reads no further. For example, E2
        // 82 AC becomes 0x2, then 0x82, then 0x20AC.
        for (std::size_t k = 1; k < len && i + k < AUtf8.size(); ++k) {
            cp = (cp << 6) | (p[i + k] & 0x3Fu);
        }
        i += len;
        // Code points above U+FFFF become a surrogate pair. For example, 0x1F600 minus 0x10000 is
        // 0xF600, which gives D83D and DE00.
        if (cp >= 0x10000) {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

} // namespace morvanel

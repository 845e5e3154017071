#pragma once
// The text of the updater's settings file. The file is the player's: one that is not text this program can read
// whole is neither read nor ever written over, so that no line of it is lost. UTF-8 (with or without its
// byte-order mark) is read as it is; UTF-16 with a byte-order mark (what Notepad saves as "Unicode") is read as
// text when every character converts, and written back in the same form. Plain functions; any thread.

#include <string>
#include <string_view>

namespace morvanel {

enum class TSettingsEncoding { Utf8, Utf16LE, Utf16BE };

struct TSettingsText
{
    bool Ok = false;
    std::string Utf8; // the text, when Ok
    TSettingsEncoding Encoding = TSettingsEncoding::Utf8;
    std::string Why; // when not Ok: why the bytes are not read ("a NUL byte at offset 12")
};

// Reads the bytes of a settings file as text.
TSettingsText DecodeSettingsBytes(std::string_view ABytes);

// The UTF-8 text in the file's encoding (UTF-16 with its byte-order mark, or UTF-8 as it is). REQUIRES: AUtf8 is
// valid UTF-8 (what DecodeSettingsBytes and the settings writer give).
std::string EncodeSettingsText(const std::string& AUtf8, TSettingsEncoding AEncoding);

} // namespace morvanel

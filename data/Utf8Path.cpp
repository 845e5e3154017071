// Compiled on Windows only (data/CMakeLists.txt): the wide texts are the Windows API's.

#include "data/Utf8Path.h"

#include "data/WindowsApi.h"

namespace morvanel {

std::string Utf8FromWide(const wchar_t* AWide)
{
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, AWide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) {
        return {};
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, AWide, -1, text.data(), length, nullptr, nullptr);
    text.resize(text.size() - 1); // the terminating zero
    return text;
}

} // namespace morvanel

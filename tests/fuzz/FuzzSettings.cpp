// The settings file's content, read by the updater as it starts and written back as it goes: a file the program
// changes reads back with the value it changed, whatever else the file holds.

#include "update/DebugChannel.h"
#include "update/KQXSAutoUpdater_u.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>

using namespace morvanel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const bool quiet = (SetDebugSink([](const std::string&) {}), true);
    (void)quiet;
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("morvanel-fuzz-settings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    {
        std::ofstream ini(dir / "DAVARurezav.ini", std::ios::binary | std::ios::trunc);
        ini.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::error_code ec;
    std::filesystem::remove(dir / "DAVARurezav.log", ec);
    const TUpdaterEnvironment environment{dir, {}, {}};
    int hour = 0;
    {
        TKQXSAutoUpdater updater(nullptr, std::make_shared<TQueueDispatcher>(), environment);
        // A value the file does not hold, so that the save must write it where the reader will find it.
        hour = updater.AutoUpdateHour() == 5 ? 6 : 5;
        updater.SetAutoUpdateHour(hour);
    }
    // The file is left byte for byte as it was, or written with the new value where the reader takes it from.
    std::ifstream saved(dir / "DAVARurezav.ini", std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    if (after != std::string_view(reinterpret_cast<const char*>(data), size)) {
        TKQXSAutoUpdater again(nullptr, std::make_shared<TQueueDispatcher>(), environment);
        if (again.AutoUpdateHour() != hour) {
            std::abort();
        }
    }
    return 0;
}

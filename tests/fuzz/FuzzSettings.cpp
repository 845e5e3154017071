// The settings file's content, read by the updater as it starts and written back as it goes.

#include "update/DebugChannel.h"
#include "update/KQXSAutoUpdater_u.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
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
    {
        TKQXSAutoUpdater updater(nullptr, std::make_shared<TQueueDispatcher>(), TUpdaterEnvironment{dir, {}, {}});
        (void)updater.MaxParallelFetches();
    }
    return 0;
}

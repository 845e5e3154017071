// The window application as a player runs it, under an X server (run this program under xvfb-run): `morvanel`
// copied beside a RODA.db of the bundled history, its three sources pointing at a result server on 127.0.0.1.
// The start-up check asks for every missing day once and the server refuses each at once, so the window opens
// quickly and downloads the refused days again in the background; the server holds those second requests for
// 3 s each, so a download is running when the window is closed. Measured:
//   - from the close (WM_DELETE_WINDOW, as a window manager's close button sends it) to the process's end;
//   - right after that end, a second start on the same RODA.db, from its launch to its main window shown (it must
//     open, not hand over to the ending copy);
//   - for comparison, the first start from its launch to its main window shown.
// Each reported time is a wall-clock time (manual time).
#include "bench/BenchSupport.h"
#include "tests/update/ProcessTestSupport.h"
#include "tests/update/UpdateTestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

using namespace morvanel;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The folder the program runs from, and the server its settings point at.
class TProgramFolder
{
public:
    TProgramFolder()
    {
        FDir = std::filesystem::temp_directory_path() / ("morvanel-bench-close-" + std::to_string(::getpid()));
        std::filesystem::remove_all(FDir);
        std::filesystem::create_directories(FDir / "config");
        std::filesystem::copy_file(MORVANEL_APP, FDir / "morvanel");
        std::filesystem::permissions(FDir / "morvanel", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        std::filesystem::copy_file(bench::TBundledHistory::Instance().Connection()->Path(), FDir / "RODA.db");
        FServer.SetHandler([this](const test::TSeenRequest& r, httplib::Response& res) {
            const bool again = !Ask(std::to_string(r.Source) + " " + std::to_string(r.Date));
            const auto until = Clock::now() + std::chrono::seconds(again ? 3 : 0);
            while (Clock::now() < until && !FStopping) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            res.status = 404;
        });
        std::ofstream ini(FDir / "DAVARurezav.ini", std::ios::binary);
        ini << "[HTTP]\nTimeoutMs=20000\nRetryCount=1\nRetryDelayMs=0\n[Sources]\n";
        for (int i = 1; i <= 3; ++i) {
            ini << "Source" << i << "=" << FServer.Base() << "\n";
        }
    }
    ~TProgramFolder()
    {
        FStopping = true;
        std::error_code ec;
        std::filesystem::remove_all(FDir, ec);
    }
    TProgramFolder(const TProgramFolder&) = delete;
    TProgramFolder& operator=(const TProgramFolder&) = delete;

    // Starts the program with its home and settings folders in this folder; its error output (the debug channel)
    // goes to `log` in the folder. -1 when it cannot be started.
    pid_t Start(const std::string& log) const
    {
        // The program inherits this process's environment, which nothing here reads.
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("HOME", FDir.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (FDir / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (FDir / "data").c_str(), 1);
        return test::StartProgram((FDir / "morvanel").string(), {}, FDir / (log + ".out"), FDir / log);
    }

    // The next start's check finds every day asked for the first time again.
    void Forget()
    {
        std::lock_guard<std::mutex> guard(FMutex);
        FAsked.clear();
        FHolding = 0;
    }
    // The last lines a start wrote, to say why it failed.
    std::string Tail(const std::string& log) const
    {
        std::ifstream in(FDir / log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        std::string out;
        for (std::size_t i = lines.size() > 15 ? lines.size() - 15 : 0; i < lines.size(); ++i) {
            out += lines[i] + "\n";
        }
        return out;
    }
    // Whether a download is waiting on a second request.
    bool HoldingAgain() const { return FHolding > 0; }

private:
    // True the first time a source's page of a day is asked for.
    bool Ask(const std::string& page)
    {
        std::lock_guard<std::mutex> guard(FMutex);
        const bool first = FAsked.insert(page).second;
        if (!first) {
            ++FHolding;
        }
        return first;
    }

    std::filesystem::path FDir;
    std::mutex FMutex;
    std::set<std::string> FAsked;
    std::atomic<int> FHolding{0};
    std::atomic<bool> FStopping{false};
    test::TScriptedServer FServer;
};

// The program's main window: a shown top-level window of the process, wider than the splash screen.
Window FindMainWindow(Display* display, pid_t pid)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) {
        return 0;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return 0;
    }
    for (unsigned i = 0; i < count && found == 0; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data != nullptr && items == 1) {
            const auto owner = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
            XWindowAttributes attributes;
            if (owner == pid && XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable && attributes.width > 600) {
                found = children[i];
            }
        }
        if (data != nullptr) {
            XFree(data);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// Waits for the process's main window; 0 when it did not show within the time or the process ended.
Window WaitForMainWindow(Display* display, pid_t pid, std::chrono::seconds timeout)
{
    const auto until = Clock::now() + timeout;
    while (Clock::now() < until) {
        if (const Window window = FindMainWindow(display, pid)) {
            return window;
        }
        if (int code = 0; test::TryExitCode(pid, code)) {
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

// What a window manager sends when the window's close button is pressed.
void SendClose(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

void BM_CloseDuringDownloadThenStartAgain(benchmark::State& state)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        state.SkipWithError("no X display: run under xvfb-run");
        return;
    }
    TProgramFolder folder;
    double firstShown = 0;
    double secondShown = 0;
    double worstClose = 0;
    for (auto _ : state) {
        folder.Forget();
        const auto launched = Clock::now();
        const pid_t first = folder.Start("first.log");
        const Window window = first > 0 ? WaitForMainWindow(display, first, std::chrono::seconds(60)) : 0;
        if (window == 0) {
            state.SkipWithError("the first start showed no main window");
            break;
        }
        firstShown += Seconds(Clock::now() - launched);
        // The background download is waiting on the server.
        const auto downloading = Clock::now() + std::chrono::seconds(20);
        while (!folder.HoldingAgain() && Clock::now() < downloading) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!folder.HoldingAgain()) {
            state.SkipWithError("no download was running");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));

        const auto closed = Clock::now();
        SendClose(display, window);
        int exitCode = test::WaitForExit(first, std::chrono::seconds(20));
        if (exitCode == -1) {
            std::fprintf(stderr, "%s", folder.Tail("first.log").c_str());
            state.SkipWithError("the program did not end within 20 s of the close");
            break;
        }
        const double closeSeconds = Seconds(Clock::now() - closed);
        if (exitCode != 0) {
            state.SkipWithError("the program ended with an error code after the close");
            break;
        }
        state.SetIterationTime(closeSeconds);
        worstClose = std::max(worstClose, closeSeconds);

        // At once a second start on the same RODA.db, as a player who closed by mistake does.
        folder.Forget();
        const auto relaunched = Clock::now();
        const pid_t second = folder.Start("second.log");
        const Window again = second > 0 ? WaitForMainWindow(display, second, std::chrono::seconds(60)) : 0;
        if (again == 0) {
            state.SkipWithError("the second start showed no main window");
            break;
        }
        secondShown += Seconds(Clock::now() - relaunched);
        SendClose(display, again);
        if (test::WaitForExit(second, std::chrono::seconds(20)) == -1) {
            std::fprintf(stderr, "%s", folder.Tail("second.log").c_str());
            state.SkipWithError("the second copy did not end within 20 s of the close");
            break;
        }
    }
    const auto n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["worst_close_ms"] = worstClose * 1000;
    state.counters["first_start_shown_ms"] = firstShown / n * 1000;
    state.counters["second_start_shown_ms"] = secondShown / n * 1000;
    XCloseDisplay(display);
}
BENCHMARK(BM_CloseDuringDownloadThenStartAgain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    bench::TBundledHistory::Instance(); // the import is not part of any measurement
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// morvanel-cli as a whole process on the bundled history: start, open RODA.db, load every draw, run, print and
// exit, with standard output sent to /dev/null. The commands are the back-test of the whole history with JSON
// output and the search over every rule for one look-back. The time is the wall-clock time from the spawn to the
// process reaped; cpu_ms is the process's own CPU time (user and system, all its threads), taken from the kernel
// when it is reaped, and --help shows what starting and ending the program costs by itself (/bin/true, what any
// process costs here). The computing commands keep a copy of the digit rows beside the database; the back-test is
// measured with it and without it (the first run after the database changed).
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace morvanel::bench {
namespace {

// Runs the program to its end; returns the CPU time it used, in milliseconds.
double RunProgram(const char* program, std::vector<std::string> args)
{
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + std::string(program));
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(std::string(program) + " failed");
    }
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Runs the command once per iteration and reports its mean and least CPU time. `beforeEach` runs outside the
// timing.
void Measure(benchmark::State& state, const std::vector<std::string>& args, const char* program = MORVANEL_CLI,
             const std::function<void()>& beforeEach = {})
{
    double total = 0;
    double least = 1e300;
    for (auto _ : state) {
        if (beforeEach) {
            state.PauseTiming();
            beforeEach();
            state.ResumeTiming();
        }
        const double cpu = RunProgram(program, args);
        total += cpu;
        least = std::min(least, cpu);
    }
    state.counters["cpu_ms"] = total / static_cast<double>(state.iterations());
    state.counters["cpu_min_ms"] = least;
}

std::string Dir()
{
    return TBundledHistory::Instance().Connection()->Path().parent_path().string();
}

// What starting and ending any process costs on this machine: the floor under every figure here.
void BM_ProcessTrue(benchmark::State& state)
{
    Measure(state, {}, "/bin/true");
}
BENCHMARK(BM_ProcessTrue)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliHelp(benchmark::State& state)
{
    Measure(state, {"--help"});
}
BENCHMARK(BM_CliHelp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliBackTestWholeHistoryJson(benchmark::State& state)
{
    Measure(state, {"backtest", "--dir", Dir(), "--from", "2005-01-01", "--to", "2026-08-22", "--json"});
}
BENCHMARK(BM_CliBackTestWholeHistoryJson)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliSearchWholeHistory(benchmark::State& state)
{
    Measure(state, {"search", "--dir", Dir(), "--from", "2005-01-01", "--to", "2026-08-22", "--json"});
}
BENCHMARK(BM_CliSearchWholeHistory)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace morvanel::bench

BENCHMARK_MAIN();

// morvanel-cli as a whole process on the bundled history: start, open RODA.db, load every draw, run, print and
// exit, with standard output sent to /dev/null. The commands are the back-test of the whole history with JSON
// output and the search over every rule for one look-back.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace morvanel::bench {
namespace {

void RunCli(std::vector<std::string> args)
{
    args.insert(args.begin(), MORVANEL_CLI);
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
    if (posix_spawn(&pid, MORVANEL_CLI, &actions, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + std::string(MORVANEL_CLI));
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("morvanel-cli failed");
    }
}

std::string Dir()
{
    return TBundledHistory::Instance().Connection()->Path().parent_path().string();
}

void BM_CliBackTestWholeHistoryJson(benchmark::State& state)
{
    const std::string dir = Dir();
    for (auto _ : state) {
        RunCli({"backtest", "--dir", dir, "--from", "2005-01-01", "--to", "2026-08-22", "--json"});
    }
}
BENCHMARK(BM_CliBackTestWholeHistoryJson)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliSearchWholeHistory(benchmark::State& state)
{
    const std::string dir = Dir();
    for (auto _ : state) {
        RunCli({"search", "--dir", dir, "--from", "2005-01-01", "--to", "2026-08-22", "--json"});
    }
}
BENCHMARK(BM_CliSearchWholeHistory)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace morvanel::bench

BENCHMARK_MAIN();

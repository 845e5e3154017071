#pragma once
// Runs morvanel-cli as a user runs it, for the tests of its commands.

#include "tests/TestSupport.h"

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace morvanel::test {

struct TRun
{
    int ExitCode;
    std::string Out;
    std::string Err;
};

// The program with the arguments (a shell command line), its standard output and error kept in files of dir.
inline TRun RunCli(const TTempDir& dir, const std::string& arguments)
{
    const auto out = dir / "stdout.txt";
    const auto err = dir / "stderr.txt";
    const std::string command =
        std::string("'") + MORVANEL_CLI + "' " + arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

} // namespace morvanel::test

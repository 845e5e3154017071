// morvanel-cli: the draw history, its statistics and its updates from the command line.

#include "app/cli/CliCommon.h"
#include "app/cli/CmdLo.h"

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include "data/Utf8Path.h"
#include "data/WindowsApi.h"
// After windows.h, which it needs.
#include <shellapi.h>
#endif

namespace {

#ifdef _WIN32
// The arguments as UTF-8, taken from the wide command line: the narrow argv that the C runtime hands main is in
// the ANSI code page, where "Giảm" or "Dữ liệu" lose letters on most systems.
std::vector<std::string> Utf8Arguments()
{
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        return arguments;
    }
    for (int i = 0; i < count; ++i) {
        arguments.push_back(morvanel::Utf8FromWide(wide[i]));
    }
    ::LocalFree(wide);
    return arguments;
}
#endif

} // namespace

int main(int argc, char** argv)
{
    using namespace morvanel::cli;
    std::setlocale(LC_CTYPE, "C.UTF-8");
#ifdef _WIN32
    // The tool writes UTF-8; a console shows it as such only when told.
    ::SetConsoleOutputCP(CP_UTF8);
    std::vector<std::string> utf8Arguments = Utf8Arguments();
    std::vector<char*> utf8Argv;
    for (std::string& argument : utf8Arguments) {
        utf8Argv.push_back(argument.data());
    }
    utf8Argv.push_back(nullptr);
    if (!utf8Arguments.empty()) {
        argc = static_cast<int>(utf8Arguments.size());
        argv = utf8Argv.data();
    }
#endif
    CLI::App app{"Morvanel: northern daily draw history, memory-pattern statistics and back-tests"};
    app.name("morvanel-cli");
    app.require_subcommand(1);
    // Options start with "-" on every system: on Windows a path such as "/data/x.csv" is an argument, not an option.
    app.allow_windows_style_options(false);
    TCliContext context(morvanel::ProgramFolder(argc > 0 ? argv[0] : nullptr));
    RegisterDataCommands(app, context);
    RegisterStatsCommands(app, context);
    RegisterSearchCommands(app, context);
    RegisterUpdateCommands(app, context);
    RegisterResultCommands(app, context);
    RegisterGanCommands(app, context);
    RegisterLoCommands(app, context);
    RegisterCauCommands(app, context);
    RegisterDanCommands(app, context);
    // A word where the command goes that names none is named, rather than reported as no command at all.
    if (argc > 1 && argv[1][0] != '-' &&
        app.get_subcommands([&](CLI::App* command) { return command->check_name(argv[1]); }).empty()) {
        std::cerr << "Unknown command \"" << argv[1] << "\"; run morvanel-cli --help for the list\n";
        return 1;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help prints and succeeds; every other parse error is a usage error and exits 1, as every refusal does
        // (CLI11's own codes, 106 or 109, would tell a script nothing it can rely on).
        const int code = app.exit(e);
        return code == 0 ? 0 : 1;
    } catch (const TCliFailure& failure) {
        std::cerr << failure.Message << '\n';
        return failure.ExitCode;
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

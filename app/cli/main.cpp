// morvanel-cli: the draw history, its statistics and its updates from the command line.

#include "app/cli/CliCommon.h"
#include "app/cli/CmdLo.h"

#include <clocale>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace morvanel::cli;
    std::setlocale(LC_CTYPE, "C.UTF-8");
    CLI::App app{"Morvanel: northern daily draw history, memory-pattern statistics and back-tests"};
    app.name("morvanel-cli");
    app.require_subcommand(1);
    TCliContext context(morvanel::ProgramFolder(argc > 0 ? argv[0] : nullptr));
    RegisterDataCommands(app, context);
    RegisterStatsCommands(app, context);
    RegisterSearchCommands(app, context);
    RegisterUpdateCommands(app, context);
    RegisterResultCommands(app, context);
    RegisterGanCommands(app, context);
    RegisterLoCommands(app, context);
    RegisterCauCommands(app, context);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    } catch (const TCliFailure& failure) {
        std::cerr << failure.Message << '\n';
        return failure.ExitCode;
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

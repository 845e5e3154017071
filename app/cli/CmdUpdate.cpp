// The acquisition commands: update, parse. (Filled in with the updater.)
#include "CliCommon.h"

namespace morvanel::cli {

void RegisterUpdateCommands(CLI::App&, TCliContext&) {}

} // namespace morvanel::cli

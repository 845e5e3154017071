// The statistics commands: stats, sets, backtest. (Filled in with the statistics engine.)
#include "CliCommon.h"

namespace morvanel::cli {

void RegisterStatsCommands(CLI::App&, TCliContext&) {}

} // namespace morvanel::cli

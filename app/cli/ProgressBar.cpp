/*
 * Shows progress on standard error. On a terminal, each `Update` redraws one line in place with a
 * carriage return. Elsewhere it prints one plain line per report when asked to, and otherwise
 * prints nothing. `Finish` ends a drawn line.
 */
#include "app/cli/ProgressBar.h"

#include <iostream>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace morvanel::cli {

namespace {

bool StandardErrorIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

} // namespace

TProgressBar::TProgressBar(std::string label, bool linesWhenNotTerminal)
    : FLabel(std::move(label)), FTerminal(StandardErrorIsTerminal()), FLines(linesWhenNotTerminal)
{
}

void TProgressBar::Update(long long done, long long total, const std::string& note)
{
    if (!FTerminal) {
        if (FLines) {
            std::cerr << FLabel << ": " << done << "/" << total << (note.empty() ? "" : " " + note) << '\n';
        }
        return;
    }
    constexpr int kWidth = 30;
    const double fraction = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0.0;
    // For example, done 7 of total 20 gives 0.35 × 30 = 10.5, truncated to 10 '#' and 20 '.'. A
    // total of 0 gives an empty bar.
    const int filled = static_cast<int>(fraction * kWidth);
    std::cerr << '\r' << FLabel << " [" << std::string(static_cast<std::size_t>(filled), '#')
              << std::string(static_cast<std::size_t>(kWidth - filled), '.') << "] " << done << "/" << total;
    if (!note.empty()) {
        std::cerr << ' ' << note;
    }
    // Clears the rest of the line, so a shorter update leaves no tail of a longer one.
    std::cerr << "\x1b[K" << std::flush;
    FDrawn = true;
}

void TProgressBar::Finish()
{
    // Only a drawn bar leaves the cursor mid-line; line mode already ended each of its lines.
    if (FTerminal && FDrawn) {
        std::cerr << '\n';
        FDrawn = false;
    }
}

} // namespace morvanel::cli

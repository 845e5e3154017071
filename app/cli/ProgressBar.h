#pragma once
// Progress of a long command on standard error.

#include <string>

namespace morvanel::cli {

// A progress bar on standard error when it is a terminal; otherwise nothing (or one line per report when
// linesWhenNotTerminal is set).
class TProgressBar
{
public:
    explicit TProgressBar(std::string label, bool linesWhenNotTerminal = false);
    void Update(long long done, long long total, const std::string& note = {});
    void Finish();

private:
    std::string FLabel;
    bool FTerminal;
    bool FLines;
    bool FDrawn = false;
};

} // namespace morvanel::cli

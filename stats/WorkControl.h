#pragma once
// How a long computation is followed and stopped from another thread: the caller sets Cancel; the computation
// reads it between steps and writes how many of its steps are done out of how many.

#include <atomic>
#include <cstdint>

namespace morvanel {

struct TWorkControl
{
    std::atomic<bool> Cancel{false};
    std::atomic<int64_t> StepsDone{0};
    std::atomic<int64_t> StepsTotal{0};
};

} // namespace morvanel

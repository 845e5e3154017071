#pragma once
// Work on the shared oneTBB pool: fire-and-forget jobs.
//
// oneTBB's scheduler is not instrumented for ThreadSanitizer, so the tool cannot see that a task's data was
// written before the task ran. The helper therefore hands their data over through a mutex as well, which the
// tool does see; the remaining reports about oneTBB's own task objects are suppressed in the tests.

#include <functional>

namespace morvanel {

// Runs AJob once on a thread of the shared pool and returns at once. The job must not throw (what it throws is
// swallowed). Any thread.
void RunOnPool(std::function<void()> AJob);

} // namespace morvanel

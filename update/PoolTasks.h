#pragma once
// Work on the shared oneTBB pool: fire-and-forget jobs, and a parallel loop over an index range.
//
// oneTBB's scheduler is not instrumented for ThreadSanitizer, so the tool cannot see that a task's data was
// written before the task ran. Both helpers therefore hand their data over through a mutex as well, which the
// tool does see; the remaining reports about oneTBB's own task objects are suppressed in the tests.

#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>

namespace morvanel {

// Runs AJob once on a thread of the shared pool and returns at once. The job must not throw (what it throws is
// swallowed). Any thread.
void RunOnPool(std::function<void()> AJob);

// Runs ABody(i) for every i in [0, ACount) on pool threads at the same time (the calling thread takes part)
// and returns when all have finished. The first exception a body throws is raised again here, after every
// body has ended.
template <class F> void ParallelFor(std::size_t ACount, F&& ABody)
{
    std::mutex handoff;
    std::exception_ptr firstError;
    {
        std::lock_guard<std::mutex> publish(handoff);
    }
    // Isolated, so that a thread waiting here for the loop does not take up unrelated pool work meanwhile.
    tbb::this_task_arena::isolate([&] {
        tbb::parallel_for(
            tbb::blocked_range<std::size_t>(0, ACount, 1),
            [&](const tbb::blocked_range<std::size_t>& range) {
                {
                    std::lock_guard<std::mutex> acquire(handoff);
                }
                for (std::size_t i = range.begin(); i != range.end(); ++i) {
                    try {
                        ABody(i);
                    } catch (...) {
                        std::lock_guard<std::mutex> guard(handoff);
                        if (!firstError) {
                            firstError = std::current_exception();
                        }
                    }
                }
                std::lock_guard<std::mutex> release(handoff);
            },
            tbb::simple_partitioner());
    });
    std::lock_guard<std::mutex> join(handoff);
    if (firstError) {
        std::rethrow_exception(firstError);
    }
}

} // namespace morvanel

#include "PoolTasks.h"

#include <deque>

#include <oneapi/tbb/task_arena.h>

namespace morvanel {

namespace {

// No slot is kept for an outside thread: the jobs are enqueued by the user-interface thread, which never joins.
tbb::task_arena& PoolArena()
{
    static tbb::task_arena arena(tbb::task_arena::automatic, 0);
    return arena;
}

std::mutex& JobMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::deque<std::function<void()>>& Jobs()
{
    static std::deque<std::function<void()>> jobs; // guarded by JobMutex()
    return jobs;
}

} // namespace

void RunOnPool(std::function<void()> AJob)
{
    {
        std::lock_guard<std::mutex> guard(JobMutex());
        Jobs().push_back(std::move(AJob));
    }
    // Each enqueued task takes one job from the queue; which one does not matter.
    PoolArena().enqueue([] {
        std::function<void()> job;
        {
            std::lock_guard<std::mutex> guard(JobMutex());
            job = std::move(Jobs().front());
            Jobs().pop_front();
        }
        try {
            job();
        } catch (...) {
        }
    });
}

} // namespace morvanel

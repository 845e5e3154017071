#include "update/PoolTasks.h"

#include "data/ThreadAnnotations.h"

#include <algorithm>
#include <deque>

#include <oneapi/tbb/info.h>
#include <oneapi/tbb/task_arena.h>

namespace morvanel {

namespace {

// No slot is kept for an outside thread: the jobs are enqueued by the user-interface thread, which never joins.
// The slots are as many as the pool has worker threads (one fewer than the cores), so that oneTBB is not asked
// for more workers than it keeps.
// Never destroyed: destroying the last arena at exit makes oneTBB end its worker threads then, while the exit
// goes on without them; a worker that had used libcurl then runs its thread-exit cleanup of OpenSSL's per-thread
// state at the moment OpenSSL's own exit cleanup frees that state, and the process dies after its work is done
// (a double free, seen in about one exit in a hundred on a loaded machine).
tbb::task_arena& PoolArena()
{
    static auto* const arena = new tbb::task_arena(std::max(1, tbb::info::default_concurrency() - 1), 0);
    return *arena;
}

struct TJobQueue
{
    TMutex Mutex;
    std::deque<std::function<void()>> Jobs GUARDED_BY(Mutex);
};

// Never destroyed either, so that a worker finishing a job during the exit never meets a destroyed queue.
TJobQueue& JobQueue()
{
    static auto* const queue = new TJobQueue;
    return *queue;
}

} // namespace

void RunOnPool(std::function<void()> AJob)
{
    {
        TJobQueue& queue = JobQueue();
        TMutexLock guard(queue.Mutex);
        queue.Jobs.push_back(std::move(AJob));
    }
    // Each enqueued task takes one job from the queue; which one does not matter.
    PoolArena().enqueue([] {
        std::function<void()> job;
        {
            TJobQueue& queue = JobQueue();
            TMutexLock guard(queue.Mutex);
            job = std::move(queue.Jobs.front());
            queue.Jobs.pop_front();
        }
        try {
            job();
        } catch (...) {
        }
    });
}

} // namespace morvanel

#pragma once
// Deliveries to the user-interface thread. Background work hands a function to the dispatcher and waits until
// the user-interface thread has run it; the user-interface thread runs what is waiting when it pumps. The
// window application implements this over its event loop; tests and the command-line tool use TQueueDispatcher.

#include "data/ThreadAnnotations.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace morvanel {

class TDispatcher
{
public:
    virtual ~TDispatcher() = default;

    // Runs AWork on the user-interface thread and returns once it has returned; an exception of AWork is raised
    // again in the caller. Called on the user-interface thread itself, runs AWork at once. After Shutdown it
    // returns at once without running AWork. Any thread.
    virtual void RunOnUiThreadAndWait(std::function<void()> AWork) = 0;

    // Runs the deliveries that are waiting, in the order they arrived. User-interface thread only.
    virtual void Pump() = 0;

    // From now on deliveries return without running, those already waiting included (one that is running
    // finishes). Any thread; cannot be undone.
    virtual void Shutdown() = 0;

    virtual bool IsShutDown() const = 0;
};

// A plain queue: the thread that constructs it is the user-interface thread, and Pump drains the queue there.
class TQueueDispatcher final : public TDispatcher
{
public:
    TQueueDispatcher();
    ~TQueueDispatcher() override;

    void RunOnUiThreadAndWait(std::function<void()> AWork) override;
    void Pump() override;
    void Shutdown() override;
    bool IsShutDown() const override;

    // Waits up to ATimeout for a delivery, then pumps. True when at least one delivery ran. UI thread only.
    bool WaitAndPump(std::chrono::milliseconds ATimeout);

private:
    struct TItem
    {
        std::function<void()> Work;
        bool Done = false;
        std::exception_ptr Error;
    };

    // Runs what is queued; returns the number of deliveries run.
    int Drain() EXCLUDES(FMutex);

    // Constant after construction.
    const std::thread::id FUiThread;

    mutable TMutex FMutex;
    std::condition_variable_any FArrived;  // a delivery was queued, or shutdown
    std::condition_variable_any FFinished; // a delivery was run or dropped
    std::deque<std::shared_ptr<TItem>> FQueue GUARDED_BY(FMutex);
    bool FShutdown GUARDED_BY(FMutex) = false;
};

} // namespace morvanel

#include "update/Dispatcher.h"

namespace morvanel {

TQueueDispatcher::TQueueDispatcher() : FUiThread(std::this_thread::get_id()) {}

TQueueDispatcher::~TQueueDispatcher()
{
    Shutdown();
}

void TQueueDispatcher::RunOnUiThreadAndWait(std::function<void()> AWork)
{
    if (std::this_thread::get_id() == FUiThread) {
        // Queuing here would wait for a pump that only this very thread could run.
        if (!IsShutDown()) {
            AWork();
        }
        return;
    }
    auto item = std::make_shared<TItem>();
    item->Work = std::move(AWork);
    TMutexLock lock(FMutex);
    if (FShutdown) {
        return;
    }
    FQueue.push_back(item);
    FArrived.notify_all();
    while (!item->Done) {
        FFinished.wait(lock);
    }
    // Taken out under the lock, so that the exception is this thread's alone from here on.
    const std::exception_ptr error = std::move(item->Error);
    item->Error = nullptr;
    lock.unlock();
    if (error) {
        std::rethrow_exception(error);
    }
}

int TQueueDispatcher::Drain()
{
    int ran = 0;
    while (true) {
        std::shared_ptr<TItem> item;
        {
            TMutexLock guard(FMutex);
            if (FQueue.empty()) {
                return ran;
            }
            item = FQueue.front();
            FQueue.pop_front();
        }
        std::exception_ptr error;
        try {
            item->Work();
        } catch (...) {
            error = std::current_exception();
        }
        ++ran;
        TMutexLock guard(FMutex);
        item->Error = std::move(error);
        item->Done = true;
        // The waiting thread may free what the work referred to as soon as it sees Done; drop our copy first.
        item->Work = nullptr;
        FFinished.notify_all();
    }
}

void TQueueDispatcher::Pump()
{
    Drain();
}

bool TQueueDispatcher::WaitAndPump(std::chrono::milliseconds ATimeout)
{
    {
        TMutexLock lock(FMutex);
        const auto deadline = std::chrono::steady_clock::now() + ATimeout;
        while (FQueue.empty() && !FShutdown) {
            if (FArrived.wait_until(lock, deadline) == std::cv_status::timeout) {
                break;
            }
        }
    }
    return Drain() > 0;
}

void TQueueDispatcher::Shutdown()
{
    TMutexLock guard(FMutex);
    FShutdown = true;
    for (const auto& item : FQueue) {
        item->Done = true;
        item->Work = nullptr;
    }
    FQueue.clear();
    FArrived.notify_all();
    FFinished.notify_all();
}

bool TQueueDispatcher::IsShutDown() const
{
    TMutexLock guard(FMutex);
    return FShutdown;
}

} // namespace morvanel

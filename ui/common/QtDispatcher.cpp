#include "ui/common/QtDispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

namespace morvanel {

struct TQtDispatcher::TState
{
    std::mutex Mutex;
    std::condition_variable Changed;            // an item finished or was dropped, or shutdown
    bool ShutDown = false;                      // guarded by Mutex
    std::vector<std::shared_ptr<TItem>> Posted; // guarded by Mutex: posted and not yet started
};

struct TQtDispatcher::TItem
{
    enum class EStage {
        Posted,
        Running,
        Finished, // ran, or was dropped without running
    };
    std::function<void()> Work;
    EStage Stage = EStage::Posted; // guarded by TState::Mutex
    std::exception_ptr Error;      // guarded by TState::Mutex
};

// What the posted event carries. Run takes the item out of the posted list; if the event loop discards the event
// unrun (the application object going away with events still queued), the destructor lets the waiter go instead.
struct TQtDispatcher::TTicket
{
    std::shared_ptr<TState> State;
    std::shared_ptr<TItem> Item;

    TTicket(std::shared_ptr<TState> AState, std::shared_ptr<TItem> AItem)
        : State(std::move(AState)), Item(std::move(AItem))
    {
    }
    TTicket(const TTicket&) = delete;
    TTicket& operator=(const TTicket&) = delete;

    ~TTicket()
    {
        std::function<void()> dropped;
        {
            std::lock_guard<std::mutex> guard(State->Mutex);
            if (Item->Stage != TItem::EStage::Posted) {
                return;
            }
            Forget();
            dropped = std::move(Item->Work);
            Item->Stage = TItem::EStage::Finished;
        }
        State->Changed.notify_all();
    }

    // User-interface thread.
    void Run()
    {
        std::function<void()> work;
        {
            std::lock_guard<std::mutex> guard(State->Mutex);
            if (Item->Stage != TItem::EStage::Posted) {
                return; // dropped by Shutdown
            }
            Forget();
            work = std::move(Item->Work);
            Item->Stage = TItem::EStage::Running;
        }
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        // The waiter may free what the work refers to as soon as it sees the item finished: let go of it first.
        work = nullptr;
        {
            std::lock_guard<std::mutex> guard(State->Mutex);
            Item->Error = std::move(error);
            Item->Stage = TItem::EStage::Finished;
        }
        State->Changed.notify_all();
    }

private:
    // Under State->Mutex.
    void Forget()
    {
        auto& posted = State->Posted;
        posted.erase(std::remove(posted.begin(), posted.end(), Item), posted.end());
    }
};

TQtDispatcher::TQtDispatcher() : FUiThread(std::this_thread::get_id()), FState(std::make_shared<TState>()) {}

TQtDispatcher::~TQtDispatcher()
{
    Shutdown();
}

void TQtDispatcher::RunOnUiThreadAndWait(std::function<void()> AWork)
{
    if (std::this_thread::get_id() == FUiThread) {
        // Posting here would wait for an event loop that only this very thread runs.
        if (!IsShutDown()) {
            AWork();
        }
        return;
    }
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return; // no event loop will ever run it
    }
    auto item = std::make_shared<TItem>();
    item->Work = std::move(AWork);
    {
        std::lock_guard<std::mutex> guard(FState->Mutex);
        if (FState->ShutDown) {
            return;
        }
        FState->Posted.push_back(item);
    }
    // The event holds the only ticket: it runs the work, or its end drops the item.
    auto ticket = std::make_shared<TTicket>(FState, item);
    QMetaObject::invokeMethod(
        application, [ticket] { ticket->Run(); }, Qt::QueuedConnection);
    ticket.reset();

    std::unique_lock<std::mutex> lock(FState->Mutex);
    // Shutdown finishes (drops) a delivery that has not started; one that is running is waited for.
    FState->Changed.wait(lock, [&] { return item->Stage == TItem::EStage::Finished; });
    const std::exception_ptr error = std::move(item->Error);
    item->Error = nullptr;
    lock.unlock();
    if (error) {
        std::rethrow_exception(error);
    }
}

void TQtDispatcher::Pump()
{
    QCoreApplication::processEvents();
}

void TQtDispatcher::Shutdown()
{
    std::vector<std::function<void()>> dropped; // what the dropped work holds goes outside the lock
    {
        std::lock_guard<std::mutex> guard(FState->Mutex);
        FState->ShutDown = true;
        for (const auto& item : FState->Posted) {
            dropped.push_back(std::move(item->Work));
            item->Stage = TItem::EStage::Finished;
        }
        FState->Posted.clear();
    }
    FState->Changed.notify_all();
}

bool TQtDispatcher::IsShutDown() const
{
    std::lock_guard<std::mutex> guard(FState->Mutex);
    return FState->ShutDown;
}

} // namespace morvanel

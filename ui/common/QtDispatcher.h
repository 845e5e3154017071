#pragma once
// The window application's dispatcher: a delivery from a background thread is posted to the Qt event loop of the
// user-interface thread and the reporting thread waits until it has run there; the user-interface thread runs it
// whenever it processes events (Pump is QCoreApplication::processEvents).
//
// Shutdown (done by the main window before it frees what the deliveries reach) makes every delivery return at
// once without running: those still waiting in the event queue are dropped and their reporting threads released,
// and later ones are never posted. So a task that outlives the main window neither blocks on an event loop that
// will not serve it nor touches freed objects.

#include "update/Dispatcher.h"

#include <memory>
#include <thread>

namespace morvanel {

class TQtDispatcher final : public TDispatcher
{
public:
    // The thread that constructs it is the user-interface thread: the thread of the QCoreApplication, which must
    // exist. The dispatcher owns no Qt object, so its last owner may let go of it on any thread.
    TQtDispatcher();
    // Shuts down.
    ~TQtDispatcher() override;

    TQtDispatcher(const TQtDispatcher&) = delete;
    TQtDispatcher& operator=(const TQtDispatcher&) = delete;

    // On the user-interface thread AWork runs at once (unless shut down). From another thread AWork is posted to
    // the event loop and the call waits until it has run there (its exception is raised again here), or until
    // the delivery is dropped: by Shutdown before it started, or when the event loop discards it unrun (the
    // application object going away). A delivery already running when Shutdown comes finishes first.
    void RunOnUiThreadAndWait(std::function<void()> AWork) override;
    // QCoreApplication::processEvents: runs the deliveries posted so far, with every other pending event.
    // User-interface thread only.
    void Pump() override;
    void Shutdown() override;
    bool IsShutDown() const override;

private:
    struct TState;
    struct TItem;
    struct TTicket;

    const std::thread::id FUiThread;
    std::shared_ptr<TState> FState; // shared with the posted deliveries, which may outlive the dispatcher
};

} // namespace morvanel

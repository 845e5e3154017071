// The Qt dispatcher: deliveries from other threads run on the user-interface thread while the reporter waits, and
// after shutdown nothing runs and nobody stays blocked.

#include "ui/common/QtDispatcher.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace morvanel {
namespace {

using namespace std::chrono_literals;

bool PumpUntil(const std::function<bool()>& ACondition, std::chrono::milliseconds ATimeout = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + ATimeout;
    while (!ACondition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::yield();
    }
    return true;
}

TEST(QtDispatcherTest, DeliveryRunsOnTheUiThreadWhileTheReporterWaits)
{
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "work throws" : "work returns");
        TQtDispatcher dispatcher;
        std::atomic<bool> returned{false};
        std::thread::id ranOn;
        bool returnedBeforeRun = true;
        std::string caught;
        std::thread reporter([&] {
            try {
                dispatcher.RunOnUiThreadAndWait([&] {
                    ranOn = std::this_thread::get_id();
                    returnedBeforeRun = returned;
                    if (throws) {
                        throw std::runtime_error("boom");
                    }
                });
            } catch (const std::runtime_error& e) {
                caught = e.what();
            }
            returned = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return returned.load(); }));
        reporter.join();
        EXPECT_EQ(ranOn, std::this_thread::get_id());
        EXPECT_FALSE(returnedBeforeRun);
        EXPECT_EQ(caught, throws ? "boom" : "");
    }
}

TEST(QtDispatcherTest, OnTheUiThreadWorkRunsAtOnceUntilShutdown)
{
    TQtDispatcher dispatcher;
    int runs = 0;
    dispatcher.RunOnUiThreadAndWait([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    dispatcher.Shutdown();
    EXPECT_TRUE(dispatcher.IsShutDown());
    dispatcher.RunOnUiThreadAndWait([&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

// A reporter waiting for a user-interface thread that does not pump (busy cancelling, or the window going) is let
// go by Shutdown, and the delivery it posted never runs, not even at a pump after the dispatcher itself has gone.
TEST(QtDispatcherTest, ShutdownReleasesAReporterBlockedInADeliveryWithoutRunningIt)
{
    auto dispatcher = std::make_shared<TQtDispatcher>();
    std::atomic<bool> calling{false};
    std::atomic<bool> returned{false};
    std::atomic<int> runs{0};
    std::thread reporter([&] {
        calling = true;
        dispatcher->RunOnUiThreadAndWait([&] { ++runs; });
        returned = true;
    });
    while (!calling) {
        std::this_thread::yield();
    }
    std::this_thread::sleep_for(50ms); // lets the delivery reach the event queue (the test holds either way)
    EXPECT_FALSE(returned);
    dispatcher->Shutdown();
    reporter.join();

    // Later deliveries return at once.
    std::thread late([&] { dispatcher->RunOnUiThreadAndWait([&] { ++runs; }); });
    late.join();

    dispatcher.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}

// Shutdown from inside a delivery (the window closing in a handler): the running one finishes before its reporter
// goes on.
TEST(QtDispatcherTest, DeliveryRunningWhenShutdownComesFinishesFirst)
{
    TQtDispatcher dispatcher;
    std::atomic<bool> finished{false};
    std::atomic<bool> finishedWhenReturned{false};
    std::atomic<bool> returned{false};
    std::thread reporter([&] {
        dispatcher.RunOnUiThreadAndWait([&] {
            dispatcher.Shutdown();
            std::this_thread::sleep_for(20ms);
            finished = true;
        });
        finishedWhenReturned = finished.load();
        returned = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return returned.load(); }));
    reporter.join();
    EXPECT_TRUE(finishedWhenReturned);
}

} // namespace
} // namespace morvanel

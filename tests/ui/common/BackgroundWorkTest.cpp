// The windows' one way to run work off their thread: what arrives, on which thread, and what never arrives.

#include "ui/common/BackgroundWork.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace morvanel::test {
namespace {

struct TSeen
{
    QStringList Events;
    bool OnUiThread = true;
    int64_t LastDone = -1;

    void Note(const QString& event)
    {
        OnUiThread = OnUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        Events << event;
    }
};

TEST(BackgroundWorkTest, ResultProgressAndFailureArriveOnTheWindowsThread)
{
    TSeen seen;
    TBackgroundWork<int> work(
        [&seen](int64_t done, int64_t) {
            seen.OnUiThread = seen.OnUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            seen.LastDone = done;
        },
        [&seen](int result) { seen.Note(QStringLiteral("done %1").arg(result)); },
        [&seen](const QString& what) { seen.Note(QStringLiteral("failed %1").arg(what)); });
    work.Start([](TWorkControl& control) {
        control.StepsTotal = 10;
        control.StepsDone = 10;
        return 42;
    });
    EXPECT_TRUE(work.Running());
    QTRY_VERIFY_WITH_TIMEOUT(!work.Running(), 10000);
    EXPECT_EQ(seen.LastDone, 10); // the last progress is reported before the result
    work.Start([](TWorkControl&) -> int { throw std::runtime_error("hết bộ nhớ"); });
    QTRY_VERIFY_WITH_TIMEOUT(!work.Running(), 10000);
    // A cancelled work still hands over what it made.
    work.Start([](TWorkControl& control) {
        while (!control.Cancel) {
            std::this_thread::yield();
        }
        return 7;
    });
    work.Cancel();
    QTRY_VERIFY_WITH_TIMEOUT(!work.Running(), 10000);
    EXPECT_EQ(seen.Events, QStringList({"done 42", "failed hết bộ nhớ", "done 7"}));
    EXPECT_TRUE(seen.OnUiThread);
}

TEST(BackgroundWorkTest, AWorkReplacedOrLeftBehindIsStoppedAndItsResultDropped)
{
    TSeen seen;
    const auto untilCancelled = [](int result) {
        return [result](TWorkControl& control) {
            while (!control.Cancel) {
                std::this_thread::yield();
            }
            return result;
        };
    };
    {
        TBackgroundWork<int> work({}, [&seen](int result) { seen.Note(QStringLiteral("done %1").arg(result)); }, {});
        work.Start(untilCancelled(1));
        work.Start([](TWorkControl&) { return 2; }); // stops the first, which returns 1 unseen
        QTRY_VERIFY_WITH_TIMEOUT(!work.Running(), 10000);
        work.Start(untilCancelled(3));
        // Leaving the scope stops the work and waits for it: nothing runs or arrives afterwards.
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.Events, QStringList({"done 2"}));
}

} // namespace
} // namespace morvanel::test

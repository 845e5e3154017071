#pragma once
// The one way a window runs long work off its thread. Start runs the work on a thread of its own with a
// TWorkControl: the work reads Cancel between steps and writes its steps done out of its total. While it runs, the
// window's thread reads that progress every 50 ms and hands it to onProgress; when the work ends, its result (or
// the message of what it threw) is handed to onDone (or onFailed) on the window's thread. Cancel asks the work to
// stop; its result still arrives, as the work makes it. Starting again, or destroying the helper, asks the work in
// hand to stop and waits for it, and its result is dropped: no work outlives the window that started it, and no
// late result lands on a window that has moved on. Used on the user-interface thread only.

#include "stats/WorkControl.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace morvanel {

template <class TResult> class TBackgroundWork
{
public:
    using TWork = std::function<TResult(TWorkControl& control)>;
    using TProgress = std::function<void(int64_t done, int64_t total)>;
    using TDone = std::function<void(TResult result)>;
    using TFailed = std::function<void(const QString& what)>;

    TBackgroundWork(TProgress onProgress, TDone onDone, TFailed onFailed)
        : FOnProgress(std::move(onProgress)), FOnDone(std::move(onDone)), FOnFailed(std::move(onFailed)),
          FContext(std::make_unique<QObject>())
    {
        FTimer = new QTimer(FContext.get());
        FTimer->setInterval(50);
        QObject::connect(FTimer, &QTimer::timeout, FContext.get(), [this] { ReportProgress(); });
    }

    ~TBackgroundWork() { Stop(); }

    TBackgroundWork(const TBackgroundWork&) = delete;
    TBackgroundWork& operator=(const TBackgroundWork&) = delete;

    void Start(TWork work)
    {
        Stop();
        FControl = std::make_shared<TWorkControl>();
        const int generation = ++FGeneration;
        FRunning = true;
        FThread = std::thread([this, work = std::move(work), control = FControl, generation] {
            std::optional<TResult> result;
            QString failure;
            try {
                result.emplace(work(*control));
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
            // Queued on the helper's own context object: dropped if the helper is gone by then.
            QMetaObject::invokeMethod(
                FContext.get(),
                [this, generation, result = std::move(result), failure]() mutable {
                    Deliver(generation, std::move(result), failure);
                },
                Qt::QueuedConnection);
        });
        FTimer->start();
    }

    // Asks the running work to stop; nothing when none runs.
    void Cancel()
    {
        if (FRunning && FControl) {
            FControl->Cancel = true;
        }
    }

    // From Start until its result has been handed over (or dropped).
    bool Running() const { return FRunning; }

    // Asks the work in hand to stop, waits for it and drops its result; nothing when none runs.
    void Stop()
    {
        ++FGeneration; // whatever the work in hand still delivers is dropped
        if (FControl) {
            FControl->Cancel = true;
        }
        if (FThread.joinable()) {
            FThread.join();
        }
        FRunning = false;
        FTimer->stop();
    }

private:
    void ReportProgress()
    {
        if (FControl && FOnProgress) {
            FOnProgress(FControl->StepsDone.load(), FControl->StepsTotal.load());
        }
    }

    void Deliver(int generation, std::optional<TResult> result, const QString& failure)
    {
        if (generation != FGeneration) {
            return;
        }
        if (FThread.joinable()) {
            FThread.join(); // the work has returned; its thread only remains to be reaped
        }
        FTimer->stop();
        ReportProgress();
        FRunning = false;
        if (result) {
            FOnDone(std::move(*result));
        } else if (FOnFailed) {
            FOnFailed(failure);
        }
    }

    TProgress FOnProgress;
    TDone FOnDone;
    TFailed FOnFailed;
    std::unique_ptr<QObject> FContext; // the thread's deliveries are queued on it
    QTimer* FTimer = nullptr;          // owned by FContext
    std::shared_ptr<TWorkControl> FControl;
    std::thread FThread;
    int FGeneration = 0;
    bool FRunning = false;
};

} // namespace morvanel

#include "update/KQXSAutoUpdater_u.h"

#include "data/DrawClock.h"
#include "update/KQXSDao.h"
#include "update/PoolTasks.h"
#include "update/UpdaterCore.h"
#include "update/UpdaterFiles.h"

#include <fmt/printf.h>

#include <cmath>
#include <stdexcept>

namespace morvanel {

TKQXSAutoUpdater::TKQXSAutoUpdater(std::shared_ptr<TDBConnection> AConnection, std::shared_ptr<TDispatcher> ADispatcher,
                                   TUpdaterEnvironment AEnvironment)
    : FCore(std::make_shared<TCore>()), FCancelWait(AEnvironment.CancelWait)
{
    if (!ADispatcher) {
        throw std::invalid_argument("TKQXSAutoUpdater needs a dispatcher");
    }
    FCore->FDispatcher = std::move(ADispatcher);
    FCore->FLogClock = AEnvironment.Clock ? AEnvironment.Clock : std::function<TDateValue()>(&LocalNow);
    FCore->FClock = AEnvironment.Clock ? std::move(AEnvironment.Clock) : std::function<TDateValue()>(&VietnamNow);
    FCore->FFetcher = std::make_shared<TKQXSFetcher>();
    FCore->FDao = std::make_shared<TKQXSDao>(std::move(AConnection));
    FCore->FDao->SetClock(FCore->FClock);
    FConfigFile = AEnvironment.Directory / "DAVARurezav.ini";
    FCore->FLogFilePath = AEnvironment.Directory / "DAVARurezav.log";
    ApplyDefaultSettings();
    LoadSettings();
    Log("TKQXSAutoUpdater initialized successfully (simplified mode)");
}

TKQXSAutoUpdater::~TKQXSAutoUpdater()
{
    Log("TKQXSAutoUpdater destroying...");
    // Whoever listened is going away; a task that has not delivered yet will not, which also lets it finish
    // within the waits below instead of waiting for a user-interface thread that is busy here.
    FCore->FDetached = true;
    FWaitDeadline = std::chrono::steady_clock::now() + FCancelWait;
    StopAutoUpdate();
    CancelUpdate();
    SaveSettings();
    // A task that completed has nothing left to do but let go of the core; wait for that, so that the writer
    // normally flushes and stops here, on this thread.
    std::shared_future<void> last = LastTask();
    if (last.valid()) {
        last.wait_until(*FWaitDeadline);
    }
    const std::shared_ptr<TCore> core = std::move(FCore);
    const bool sole = core.use_count() == 1;
    if (sole) {
        core->FDao.reset();
        core->FFetcher.reset();
    }
    core->Log("TKQXSAutoUpdater destroyed");
}

void TKQXSAutoUpdater::Log(const std::string& AMessage)
{
    FCore->Log(AMessage);
}

const TUpdateProgressEvent& TKQXSAutoUpdater::OnProgress() const
{
    return FCore->FOnProgress;
}

void TKQXSAutoUpdater::SetOnProgress(TUpdateProgressEvent AEvent)
{
    FCore->FOnProgress = std::move(AEvent);
    FCore->FHasProgress = static_cast<bool>(FCore->FOnProgress);
}

const TUpdateCompleteEvent& TKQXSAutoUpdater::OnComplete() const
{
    return FCore->FOnComplete;
}

void TKQXSAutoUpdater::SetOnComplete(TUpdateCompleteEvent AEvent)
{
    FCore->FOnComplete = std::move(AEvent);
    FCore->FHasComplete = static_cast<bool>(FCore->FOnComplete);
}

bool TKQXSAutoUpdater::LogToFile() const
{
    return FCore->FLogToFile;
}

void TKQXSAutoUpdater::SetLogToFile(bool AValue)
{
    FCore->FLogToFile = AValue;
}

TKQXSFetcher& TKQXSAutoUpdater::Fetcher()
{
    return *FCore->FFetcher;
}

std::shared_future<void> TKQXSAutoUpdater::LastTask() const
{
    TMutexLock guard(FCore->FCriticalSection);
    return FCore->FLastTask;
}

bool TKQXSAutoUpdater::IsUpdateRunning() const
{
    TMutexLock guard(FCore->FCriticalSection);
    return FCore->FIsRunning;
}

std::string TKQXSAutoUpdater::GetLastError() const
{
    return {};
}

void TKQXSAutoUpdater::StartTask(const char* AIgnoredMessage, std::function<void(TCore&)> ABody)
{
    auto promise = std::make_shared<std::promise<void>>();
    {
        TMutexLock guard(FCore->FCriticalSection);
        if (FCore->FIsRunning) {
            FCore->Log(AIgnoredMessage);
            return;
        }
        FCore->FIsRunning = true;
        FCore->FCancelRequested = false;
        FCore->FCurrentTask = promise->get_future().share();
        FCore->FLastTask = FCore->FCurrentTask;
    }
    RunOnPool([core = FCore, body = std::move(ABody), promise]() mutable {
        {
            // Let go of the core before the handle is ready, so that a waiter sees nothing held any more.
            const std::shared_ptr<TCore> held = std::move(core);
            try {
                body(*held);
            } catch (...) {
                // A callback that failed twice (once more in the error completion); nothing is left to tell.
            }
        }
        promise->set_value();
    });
}

void TKQXSAutoUpdater::NoteDaysAfterToday()
{
    const TDateValue today = DateOf(FCore->FClock());
    std::vector<TDateValue> after = FCore->FDao->GetStoredDaysAfter(today);
    for (const TDateValue day : after) {
        Log(fmt::sprintf("RODA holds %s, a day after today (%s); it is passed over", FormatShortDate(day),
                         FormatShortDate(today)));
    }
    TMutexLock guard(FCore->FCriticalSection);
    if (!FCore->FIsRunning) {
        FCore->FDaysAfterToday = std::move(after);
    }
}

void TKQXSAutoUpdater::UpdateSingleDate(TDateValue ADate)
{
    if (!IsUpdateRunning()) {
        NoteDaysAfterToday();
    }
    StartTask("Update already running, ignoring single date request",
              [ADate](TCore& core) { core.RunSingleDate(ADate); });
}

void TKQXSAutoUpdater::UpdateDateRange(TDateValue AFromDate, TDateValue AToDate)
{
    const int batchSize = FMaxParallelFetches;
    if (!IsUpdateRunning()) {
        NoteDaysAfterToday();
    }
    StartTask("Update already running, ignoring date range request",
              [AFromDate, AToDate, batchSize](TCore& core) { core.RunDateRange(AFromDate, AToDate, batchSize); });
}

void TKQXSAutoUpdater::UpdateMissingDates()
{
    if (IsUpdateRunning()) {
        // Its nothing-missing and error completions would clear the running update's state.
        Log("Update already running, ignoring missing dates request");
        return;
    }
    Log("Starting missing dates update");
    try {
        // Days that failed before (or rows stored without prizes) lie before the newest complete day; looking
        // back a fixed span finds them again without asking for the whole history at every start.
        // A stored day after today is a wrong date: the newest plausible day is where the missing days start.
        const TDateValue lastComplete = FCore->FDao->GetLastCompleteDate(DateOf(FCore->FClock()));
        const TDateValue from = lastComplete != 0 ? lastComplete - kLookBackDays : TKQXSDao::DefaultStartDate();
        const TDateValue target = GetLatestResultDate();
        Log(fmt::sprintf("Update range: %s to %s", FormatShortDate(from), FormatShortDate(target)));
        if (from > target || FCore->FDao->GetMissingDates(from, target).empty()) {
            NoteDaysAfterToday();
            {
                TMutexLock guard(FCore->FCriticalSection);
                FCore->FLastReport = {};
                FCore->FLastReport.DaysAfterToday = FCore->FDaysAfterToday;
            }
            FCore->DoComplete(true, 0, "No missing dates found", true);
            return;
        }
        UpdateDateRange(from, target);
    } catch (const std::exception& e) {
        const std::string message = std::string("Missing dates update error: ") + e.what();
        Log(message);
        FCore->DoComplete(false, 0, message, true);
    }
}

TUpdateReport TKQXSAutoUpdater::LastReport() const
{
    TMutexLock guard(FCore->FCriticalSection);
    return FCore->FLastReport;
}

TDateValue TKQXSAutoUpdater::GetLatestResultDate() const
{
    const TDateValue now = FCore->FClock();
    const TDateValue today = DateOf(now);
    const auto secondOfDay = static_cast<long long>(std::floor((now - today) * 86400.0 + 1e-6));
    const auto hour = static_cast<int>(secondOfDay / 3600);
    const auto minute = static_cast<int>((secondOfDay / 60) % 60);
    const bool out = hour > FAutoUpdateHour || (hour == FAutoUpdateHour && minute >= FAutoUpdateMinute);
    return out ? today : today - 1;
}

void TKQXSAutoUpdater::CancelUpdate()
{
    std::shared_future<void> task;
    {
        TMutexLock guard(FCore->FCriticalSection);
        if (!FCore->FIsRunning) {
            return;
        }
        FCore->Log("Cancelling update operation...");
        FCore->FCancelRequested = true;
        task = FCore->FCurrentTask;
    }
    auto until = std::chrono::steady_clock::now() + FCancelWait;
    if (FWaitDeadline && *FWaitDeadline < until) {
        until = *FWaitDeadline;
    }
    if (task.valid() && task.wait_until(until) != std::future_status::ready) {
        Log("Warning: Task did not complete within timeout");
    }
}

void TKQXSAutoUpdater::StartAutoUpdate()
{
    Log("StartAutoUpdate called (no-op in simplified mode)");
}

void TKQXSAutoUpdater::StopAutoUpdate()
{
    Log("StopAutoUpdate called (no-op in simplified mode)");
    CancelUpdate();
}

} // namespace morvanel

#include "update/KQXSAutoUpdater_u.h"

#include "data/DrawClock.h"
#include "update/KQXSDao.h"
#include "update/PoolTasks.h"
#include "update/UpdaterCore.h"
#include "update/UpdaterFiles.h"

#include <fmt/printf.h>

#include <algorithm>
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

bool TKQXSAutoUpdater::StartTask(const char* AIgnoredMessage, const std::string& AFailedMessage,
                                 std::function<void(TCore&)> ABody)
{
    auto promise = std::make_shared<std::promise<void>>();
    {
        TMutexLock guard(FCore->FCriticalSection);
        if (FCore->FIsRunning) {
            FCore->Log(AIgnoredMessage);
            return false;
        }
        FCore->FIsRunning = true;
        FCore->FCancelRequested = false;
        FCore->FCurrentTask = promise->get_future().share();
        FCore->FLastTask = FCore->FCurrentTask;
    }
    try {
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
    } catch (const std::exception& e) {
        // No task runs: the request ends here, its handle ready, so that nothing waits for it.
        promise->set_value();
        const std::string message = AFailedMessage + "cannot start the update: " + e.what();
        Log(message);
        {
            TMutexLock guard(FCore->FCriticalSection);
            FCore->FLastReport = {};
            FCore->FLastReport.Error = e.what();
        }
        FCore->DoComplete(false, 0, message, true);
        return false;
    }
    return true;
}

int TKQXSAutoUpdater::ParallelFetchesToUse()
{
    const int used = std::clamp(FMaxParallelFetches, kMinParallelFetches, kMaxParallelFetches);
    if (used != FMaxParallelFetches) {
        Log(fmt::sprintf("MaxParallelFetches=%d is outside %d to %d; %d is used", FMaxParallelFetches,
                         kMinParallelFetches, kMaxParallelFetches, used));
    }
    return used;
}

void TKQXSAutoUpdater::UpdateSingleDate(TDateValue ADate)
{
    const TDateValue today = DateOf(FCore->FClock());
    const TDateValue latest = GetLatestResultDate();
    StartTask("Update already running, ignoring single date request", "Single date update error: ",
              [ADate, today, latest](TCore& core) { core.RunSingleDate(ADate, today, latest); });
}

void TKQXSAutoUpdater::UpdateDateRange(TDateValue AFromDate, TDateValue AToDate, std::optional<int> ADeadlineSeconds)
{
    if (IsUpdateRunning()) {
        Log("Update already running, ignoring date range request");
        return;
    }
    const int parallel = ParallelFetchesToUse();
    const int deadline = DeadlineToUse(ADeadlineSeconds);
    const TDateValue today = DateOf(FCore->FClock());
    const TDateValue latest = GetLatestResultDate();
    StartTask("Update already running, ignoring date range request", "Date range update error: ", [=](TCore& core) {
        core.RunDateRange(AFromDate, AToDate, today, latest, parallel, deadline);
    });
}

void TKQXSAutoUpdater::UpdateMissingDates(std::optional<int> ADeadlineSeconds)
{
    if (IsUpdateRunning()) {
        // Its nothing-missing and error completions would clear the running update's state.
        Log("Update already running, ignoring missing dates request");
        return;
    }
    Log("Starting missing dates update");
    try {
        // Every draw day from the store's first day is owed until it is stored: a day that failed is sought again
        // at every run, however far behind the newest day it lies. A stored day after today is a wrong date and
        // is passed over.
        const TDateValue today = DateOf(FCore->FClock());
        const TDateValue target = GetLatestResultDate();
        TCore::TStoreAtStart store = FCore->ReadStore(today, target);
        Log(fmt::sprintf("Update range: %s to %s", FormatShortDate(store.From), FormatShortDate(target)));
        if (store.Owed.empty()) {
            {
                TMutexLock guard(FCore->FCriticalSection);
                FCore->FLastReport = {};
                FCore->FLastReport.DaysAfterToday = store.DaysAfterToday;
            }
            FCore->DoComplete(true, 0, "No missing dates found", true);
            return;
        }
        // The newest first: a limit, a deadline or a cancel leaves the oldest days for the next run, never the
        // latest result.
        const auto owed = static_cast<int>(store.Owed.size());
        const int asked = FMaxDaysPerRun > 0 ? std::min(FMaxDaysPerRun, owed) : owed;
        const std::vector<TDateValue> days(store.Owed.rbegin(), store.Owed.rbegin() + asked);
        store.LeftForLater = owed - asked;
        Log(fmt::sprintf("Owed: %d draw days, the oldest %s; asking for %d, the newest first", owed,
                         FormatShortDate(store.Owed.front()), asked));
        const int parallel = ParallelFetchesToUse();
        const int deadline = DeadlineToUse(ADeadlineSeconds);
        StartTask("Update already running, ignoring missing dates request", "Missing dates update error: ",
                  [days, store, parallel, deadline](TCore& core) { core.RunDays(days, store, parallel, deadline); });
    } catch (const std::exception& e) {
        const std::string message = std::string("Missing dates update error: ") + e.what();
        Log(message);
        {
            TMutexLock guard(FCore->FCriticalSection);
            FCore->FLastReport = {};
        }
        FCore->DoComplete(false, 0, message, true);
    }
}

std::vector<TDateValue> TKQXSAutoUpdater::OwedDays()
{
    const TDateValue today = DateOf(FCore->FClock());
    return morvanel::OwedDays(FCore->FDao->ReadStoredDays(today), GetLatestResultDate());
}

TUpdateReport TKQXSAutoUpdater::LastReport() const
{
    TMutexLock guard(FCore->FCriticalSection);
    return FCore->FLastReport;
}

TDateValue TKQXSAutoUpdater::GetLatestResultDate() const
{
    return LatestResultDate(FCore->FClock(), FAutoUpdateHour, FAutoUpdateMinute);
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

#include "update/KQXSAutoUpdater_u.h"

#include "data/ThreadAnnotations.h"
#include "update/DebugChannel.h"
#include "update/KQXSDao.h"
#include "update/PoolTasks.h"
#include "update/ResultPageReaders.h"
#include "update/UpdaterFiles.h"

#include <fmt/printf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <stdexcept>

namespace morvanel {

// What a task needs, shared between the updater and its running task, so that a task that outlives the
// updater's destruction finds nothing freed under it. Members are destroyed in reverse order: the writer first
// (which flushes), then the fetcher.
struct TKQXSAutoUpdater::TCore : std::enable_shared_from_this<TKQXSAutoUpdater::TCore>
{
    std::shared_ptr<TKQXSFetcher> FFetcher;
    std::shared_ptr<TKQXSDao> FDao;
    std::shared_ptr<TDispatcher> FDispatcher;
    std::function<TDateValue()> FClock;
    std::filesystem::path FLogFilePath;
    std::atomic<bool> FLogToFile{true};

    TMutex FCriticalSection;
    bool FIsRunning GUARDED_BY(FCriticalSection) = false;
    std::shared_future<void> FCurrentTask GUARDED_BY(FCriticalSection); // empty when none runs
    std::shared_future<void> FLastTask GUARDED_BY(FCriticalSection);    // kept after completion
    TUpdateReport FLastReport GUARDED_BY(FCriticalSection);
    std::atomic<bool> FCancelRequested{false};

    // The callbacks are read and written on the user-interface thread only; the flags tell the task threads
    // whether a delivery is worth making.
    TUpdateProgressEvent FOnProgress;
    TUpdateCompleteEvent FOnComplete;
    std::atomic<bool> FHasProgress{false};
    std::atomic<bool> FHasComplete{false};
    // Set when the updater is being destroyed: nothing is delivered from then on.
    std::atomic<bool> FDetached{false};

    void Log(const std::string& AMessage);
    void DoProgress(TDateValue ACurrentDate, int32_t AProcessed, int32_t ATotal, const std::string& AMessage);
    // ADirect: called on the user-interface thread itself, run the callback here.
    void DoComplete(bool ASuccess, int32_t AProcessedCount, const std::string& AMessage, bool ADirect = false);
    // Fetches and reads the day; queues its record when it is whole and does not make the stored day worse.
    // AQueued tells whether a record went to the writer (its outcome is known only after the flush).
    // AStoredMayBeComplete: the day may have a complete stored row (a single-day update); the days of a range
    // are those without one, so their stored rows need not be read.
    TUpdateResult ProcessDate(TDateValue ADate, bool AStoredMayBeComplete, bool& AQueued);
    // Flushes the writer and turns the days' outcomes into the report: a queued day counts as stored only once
    // its batch committed. Logs every failed day with its reasons.
    TUpdateReport FinishReport(std::vector<std::pair<TUpdateResult, bool>> AOutcomes);
    void RunSingleDate(TDateValue ADate);
    void RunDateRange(TDateValue AFromDate, TDateValue AToDate, int ABatchSize);
};

void TKQXSAutoUpdater::TCore::Log(const std::string& AMessage)
{
    try {
        const std::string line = fmt::sprintf("[%s] %s\r\n", FormatLogTimestamp(FClock()), AMessage);
        DebugLog("TKQXSAutoUpdater", AMessage);
        if (FLogToFile && !FLogFilePath.empty()) {
            AppendLogLine(FLogFilePath, line);
        }
    } catch (...) {
        // A line that cannot be built or written is lost; the caller goes on.
    }
}

void TKQXSAutoUpdater::TCore::DoProgress(TDateValue ACurrentDate, int32_t AProcessed, int32_t ATotal,
                                         const std::string& AMessage)
{
    if (!FHasProgress || FDetached) {
        return;
    }
    auto self = shared_from_this();
    FDispatcher->RunOnUiThreadAndWait([self, ACurrentDate, AProcessed, ATotal, AMessage] {
        if (!self->FDetached && self->FOnProgress) {
            const TUpdateProgressEvent callback = self->FOnProgress; // it may replace itself
            callback(ACurrentDate, AProcessed, ATotal, AMessage);
        }
    });
}

void TKQXSAutoUpdater::TCore::DoComplete(bool ASuccess, int32_t AProcessedCount, const std::string& AMessage,
                                         bool ADirect)
{
    {
        // Cleared before the callback runs, so that the callback sees no update running and may start one.
        TMutexLock guard(FCriticalSection);
        FIsRunning = false;
        FCancelRequested = false;
        FCurrentTask = {};
    }
    if (!FHasComplete || FDetached) {
        return;
    }
    auto self = shared_from_this();
    auto deliver = [self, ASuccess, AProcessedCount, AMessage] {
        if (!self->FDetached && self->FOnComplete) {
            const TUpdateCompleteEvent callback = self->FOnComplete;
            callback(ASuccess, AProcessedCount, AMessage);
        }
    };
    if (ADirect) {
        if (!FDispatcher->IsShutDown()) {
            deliver();
        }
    } else {
        FDispatcher->RunOnUiThreadAndWait(deliver);
    }
}

namespace {

std::string PrizeList(const TKQXSRecord& ARecord)
{
    std::string text;
    for (const TPrizeInfo& prize : kPrizes) {
        if (!text.empty()) {
            text += ' ';
        }
        const std::string& value = ARecord.*prize.Field;
        text += value.empty() ? "-" : value;
    }
    return text;
}

bool SamePrizes(const TKQXSRecord& A, const TKQXSRecord& B)
{
    return std::all_of(kPrizes.begin(), kPrizes.end(),
                       [&](const TPrizeInfo& prize) { return A.*prize.Field == B.*prize.Field; });
}

std::string JoinReasons(const std::vector<std::string>& AReasons)
{
    std::string text;
    for (const std::string& reason : AReasons) {
        text += (text.empty() ? "" : "; ") + reason;
    }
    return text;
}

} // namespace

TUpdateResult TKQXSAutoUpdater::TCore::ProcessDate(TDateValue ADate, bool AStoredMayBeComplete, bool& AQueued)
{
    TUpdateResult result;
    result.Date = ADate;
    AQueued = false;
    Log("Processing date: " + FormatShortDate(ADate));
    try {
        const TFetchedRecord fetched = FFetcher->FetchRecord(ADate);
        if (!fetched.Ok) {
            throw std::runtime_error(
                fmt::sprintf("All %d sources failed: %s", TKQXSFetcher::kSourceCount, JoinReasons(fetched.Reasons)));
        }
        const std::optional<TKQXSRecord> stored =
            AStoredMayBeComplete ? FDao->GetStoredRecord(ADate) : std::optional<TKQXSRecord>();
        if (stored && IsCompleteRecord(*stored)) {
            if (SamePrizes(*stored, fetched.Record)) {
                result.Success = true;
                result.Message = fmt::sprintf("Already stored with the same prizes (source %d)", fetched.Source);
                Log(fmt::sprintf("%s: %s", FormatShortDate(ADate), result.Message));
                return result;
            }
            // A complete day is replaced only when a second source agrees with the new prizes.
            const TFetchedRecord second = fetched.Source < TKQXSFetcher::kSourceCount
                                              ? FFetcher->FetchRecord(ADate, fetched.Source + 1)
                                              : TFetchedRecord{};
            if (!second.Ok || !SamePrizes(second.Record, fetched.Record)) {
                Log(fmt::sprintf("Conflict for %s: stored [%s], source %d [%s]%s; the stored day is kept",
                                 FormatShortDate(ADate), PrizeList(*stored), fetched.Source, PrizeList(fetched.Record),
                                 second.Ok ? fmt::sprintf(", source %d [%s]", second.Source, PrizeList(second.Record))
                                           : std::string(", no second source read the day")));
                throw std::runtime_error(
                    fmt::sprintf("stored prizes differ from source %d and no second source agrees; stored day kept",
                                 fetched.Source));
            }
            Log(fmt::sprintf("Replacing %s: stored [%s], sources %d and %d agree on [%s]", FormatShortDate(ADate),
                             PrizeList(*stored), fetched.Source, second.Source, PrizeList(fetched.Record)));
        }
        if (FDao->QueueRecord(fetched.Record)) {
            AQueued = true;
            result.Success = true;
            result.Message = fmt::sprintf("Successfully processed (source %d)", fetched.Source);
        } else {
            result.Message = "Failed to queue record";
        }
    } catch (const std::exception& e) {
        result.Message = std::string("Error: ") + e.what();
        Log(fmt::sprintf("Error processing date %s: %s", FormatShortDate(ADate), e.what()));
    }
    return result;
}

TUpdateReport TKQXSAutoUpdater::TCore::FinishReport(std::vector<std::pair<TUpdateResult, bool>> AOutcomes)
{
    FDao->FlushQueue();
    const TWriteReport written = FDao->TakeWriteReport();
    std::sort(AOutcomes.begin(), AOutcomes.end(),
              [](const auto& a, const auto& b) { return a.first.Date < b.first.Date; });
    TUpdateReport report;
    report.Sought = static_cast<int32_t>(AOutcomes.size());
    for (const auto& [result, queued] : AOutcomes) {
        std::string failure;
        if (!result.Success) {
            failure = result.Message;
        } else if (queued) {
            const std::string ngay = DateToNgayText(result.Date);
            if (std::find(written.Committed.begin(), written.Committed.end(), ngay) == written.Committed.end()) {
                failure = "Error: not written (the write did not end within the wait)";
                for (const auto& [failedNgay, why] : written.Failed) {
                    if (failedNgay == ngay) {
                        failure = "Error: " + why;
                    }
                }
                Log(fmt::sprintf("Write failed for %s: %s", FormatShortDate(result.Date), failure));
            }
        }
        if (failure.empty()) {
            ++report.Stored;
            report.StoredDays.push_back(result.Date);
        } else {
            report.Failed.emplace_back(result.Date, failure);
        }
    }
    Log(fmt::sprintf("Stored %d of %d days", report.Stored, report.Sought));
    for (const auto& [day, why] : report.Failed) {
        Log(fmt::sprintf("Failed %s: %s", FormatShortDate(day), why));
    }
    TMutexLock guard(FCriticalSection);
    FLastReport = report;
    return report;
}

void TKQXSAutoUpdater::TCore::RunSingleDate(TDateValue ADate)
{
    try {
        Log("Starting single date update for: " + FormatShortDate(ADate));
        DoProgress(ADate, 0, 1, "Starting update...");
        bool queued = false;
        const TUpdateResult r = ProcessDate(ADate, true, queued);
        DoProgress(ADate, 1, 1, "Flushing to database...");
        const TUpdateReport report = FinishReport({{r, queued}});
        if (report.Failed.empty()) {
            DoComplete(true, 1, "Single date update completed successfully");
        } else {
            DoComplete(false, 0, "Single date update failed: " + report.Failed.front().second);
        }
    } catch (const std::exception& e) {
        DoComplete(false, 0, std::string("Single date update error: ") + e.what());
    }
}

void TKQXSAutoUpdater::TCore::RunDateRange(TDateValue AFromDate, TDateValue AToDate, int ABatchSize)
{
    std::atomic<int32_t> processedCount{0};
    int32_t storedCount = 0;
    try {
        Log(fmt::sprintf("Starting date range update: %s to %s", FormatShortDate(AFromDate), FormatShortDate(AToDate)));
        const std::vector<TDateValue> missingDates = FDao->GetMissingDates(AFromDate, AToDate);
        const auto totalCount = static_cast<int32_t>(missingDates.size());
        if (totalCount == 0) {
            {
                TMutexLock guard(FCriticalSection);
                FLastReport = {};
            }
            DoComplete(true, 0, "No missing dates found in range");
            return;
        }
        DoProgress(0, 0, totalCount, fmt::sprintf("Found %d missing dates to process", totalCount));
        const std::size_t batchSize = static_cast<std::size_t>(std::max(1, ABatchSize));
        std::mutex outcomesMutex;
        std::vector<std::pair<TUpdateResult, bool>> outcomes;
        std::size_t i = 0;
        while (i < missingDates.size() && !FCancelRequested) {
            const std::size_t count = std::min(batchSize, missingDates.size() - i);
            ParallelFor(count, [&](std::size_t k) {
                const TDateValue day = missingDates[i + k];
                if (FCancelRequested) {
                    return; // neither processed nor counted
                }
                bool queued = false;
                TUpdateResult r = ProcessDate(day, false, queued);
                {
                    std::lock_guard<std::mutex> guard(outcomesMutex);
                    outcomes.emplace_back(std::move(r), queued);
                }
                const int32_t n = ++processedCount;
                if (n % 5 == 0) {
                    DoProgress(day, n, totalCount, fmt::sprintf("Processed %d/%d dates", n, totalCount));
                }
            });
            i += count;
        }
        DoProgress(0, processedCount, totalCount, "Flushing to database...");
        const TUpdateReport report = FinishReport(std::move(outcomes));
        storedCount = report.Stored;
        if (FCancelRequested) {
            DoComplete(false, storedCount,
                       fmt::sprintf("Update cancelled. Processed %d/%d dates", processedCount.load(), totalCount));
        } else {
            DoComplete(true, storedCount,
                       fmt::sprintf("Date range update completed. Stored %d of %d dates", storedCount, totalCount));
        }
    } catch (const std::exception& e) {
        DoComplete(false, storedCount, std::string("Date range update error: ") + e.what());
    }
}

TKQXSAutoUpdater::TKQXSAutoUpdater(std::shared_ptr<TDBConnection> AConnection, std::shared_ptr<TDispatcher> ADispatcher,
                                   TUpdaterEnvironment AEnvironment)
    : FCore(std::make_shared<TCore>()), FCancelWait(AEnvironment.CancelWait)
{
    if (!ADispatcher) {
        throw std::invalid_argument("TKQXSAutoUpdater needs a dispatcher");
    }
    FCore->FDispatcher = std::move(ADispatcher);
    FCore->FClock = AEnvironment.Clock ? std::move(AEnvironment.Clock) : std::function<TDateValue()>(&LocalNow);
    FCore->FFetcher = std::make_shared<TKQXSFetcher>();
    FCore->FDao = std::make_shared<TKQXSDao>(std::move(AConnection));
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

const std::filesystem::path& TKQXSAutoUpdater::LogFilePath() const
{
    return FCore->FLogFilePath;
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

void TKQXSAutoUpdater::UpdateSingleDate(TDateValue ADate)
{
    StartTask("Update already running, ignoring single date request",
              [ADate](TCore& core) { core.RunSingleDate(ADate); });
}

void TKQXSAutoUpdater::UpdateDateRange(TDateValue AFromDate, TDateValue AToDate)
{
    const int batchSize = FMaxParallelFetches;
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
        const TDateValue lastComplete = FCore->FDao->GetLastCompleteDate();
        const TDateValue from = lastComplete != 0 ? lastComplete - kLookBackDays : TKQXSDao::DefaultStartDate();
        const TDateValue target = GetLatestResultDate();
        Log(fmt::sprintf("Update range: %s to %s", FormatShortDate(from), FormatShortDate(target)));
        if (from > target || FCore->FDao->GetMissingDates(from, target).empty()) {
            {
                TMutexLock guard(FCore->FCriticalSection);
                FCore->FLastReport = {};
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

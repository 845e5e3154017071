#include "update/KQXSAutoUpdater_u.h"

#include "data/DrawClock.h"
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
#include <thread>

namespace morvanel {

// What a task needs, shared between the updater and its running task, so that a task that outlives the
// updater's destruction finds nothing freed under it. Members are destroyed in reverse order: the writer first
// (which flushes), then the fetcher.
struct TKQXSAutoUpdater::TCore : std::enable_shared_from_this<TKQXSAutoUpdater::TCore>
{
    std::shared_ptr<TKQXSFetcher> FFetcher;
    std::shared_ptr<TKQXSDao> FDao;
    std::shared_ptr<TDispatcher> FDispatcher;
    std::function<TDateValue()> FClock;    // Vietnam's date and time
    std::function<TDateValue()> FLogClock; // the log's time stamps
    std::filesystem::path FLogFilePath;
    std::atomic<bool> FLogToFile{true};

    TMutex FCriticalSection;
    bool FIsRunning GUARDED_BY(FCriticalSection) = false;
    std::shared_future<void> FCurrentTask GUARDED_BY(FCriticalSection); // empty when none runs
    std::shared_future<void> FLastTask GUARDED_BY(FCriticalSection);    // kept after completion
    TUpdateReport FLastReport GUARDED_BY(FCriticalSection);
    // Stored days after today, found when the accepted update worked out its days; copied into its report.
    std::vector<TDateValue> FDaysAfterToday GUARDED_BY(FCriticalSection);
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
    struct TOutcome
    {
        TUpdateResult Result;
        bool Queued = false;  // a record went to the writer (its fate is known only after the flush)
        bool NotDone = false; // a cancel stopped the day before any source gave it
    };
    // Fetches and reads the day; queues its record when it is whole and does not make the stored day worse.
    // AStoredMayBeComplete: the day may have a complete stored row (a single-day update); the days of a range
    // are those without one, so their stored rows need not be read.
    TOutcome ProcessDate(TDateValue ADate, bool AStoredMayBeComplete);
    // Flushes the writer and turns the days' outcomes into the report: a queued day counts as stored only once
    // its batch committed. Logs every failed day with its reasons. ANotTried: days a cancel kept from starting.
    TUpdateReport FinishReport(std::vector<TOutcome> AOutcomes, std::vector<TDateValue> ANotTried = {});
    // One quick try of the three websites; false (logged) when none answers.
    bool AnyWebsiteAnswers();
    // Ends an update that found no website: every day sought is not done.
    void CompleteWithoutNetwork(std::vector<TDateValue> ADays);
    void RunSingleDate(TDateValue ADate);
    void RunDateRange(TDateValue AFromDate, TDateValue AToDate, int AParallel);
};

void TKQXSAutoUpdater::TCore::Log(const std::string& AMessage)
{
    try {
        const std::string line = fmt::sprintf("[%s] %s\r\n", FormatLogTimestamp(FLogClock()), AMessage);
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

constexpr const char* kNoNetworkMessage = "No network: nothing downloaded";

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

TKQXSAutoUpdater::TCore::TOutcome TKQXSAutoUpdater::TCore::ProcessDate(TDateValue ADate, bool AStoredMayBeComplete)
{
    TOutcome outcome;
    TUpdateResult& result = outcome.Result;
    result.Date = ADate;
    Log("Processing date: " + FormatShortDate(ADate));
    try {
        const TFetchedRecord fetched = FFetcher->FetchRecord(ADate, 1, &FCancelRequested);
        if (fetched.Cancelled) {
            outcome.NotDone = true;
            result.Message = "not done: cancelled";
            return outcome;
        }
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
                return outcome;
            }
            // A complete day is replaced only when a second website agrees with the new prizes; two source
            // slots that point at one website are one opinion.
            const TFetchedRecord second =
                fetched.Source < TKQXSFetcher::kSourceCount
                    ? FFetcher->FetchRecord(ADate, fetched.Source + 1, &FCancelRequested, fetched.Host)
                    : TFetchedRecord{};
            if (!second.Ok || !SamePrizes(second.Record, fetched.Record)) {
                Log(fmt::sprintf("Conflict for %s: stored [%s], source %d [%s]%s; the stored day is kept",
                                 FormatShortDate(ADate), PrizeList(*stored), fetched.Source, PrizeList(fetched.Record),
                                 second.Ok ? fmt::sprintf(", source %d [%s]", second.Source, PrizeList(second.Record))
                                           : std::string(", no second source read the day")));
                throw std::runtime_error(
                    fmt::sprintf("stored prizes differ from source %d and no second website agrees; stored day kept",
                                 fetched.Source));
            }
            Log(fmt::sprintf("Replacing %s: stored [%s], sources %d and %d agree on [%s]", FormatShortDate(ADate),
                             PrizeList(*stored), fetched.Source, second.Source, PrizeList(fetched.Record)));
        }
        if (FDao->QueueRecord(fetched.Record)) {
            outcome.Queued = true;
            result.Success = true;
            result.Message = fmt::sprintf("Successfully processed (source %d)", fetched.Source);
        } else {
            result.Message = "Failed to queue record";
        }
    } catch (const std::exception& e) {
        result.Message = std::string("Error: ") + e.what();
        Log(fmt::sprintf("Error processing date %s: %s", FormatShortDate(ADate), e.what()));
    }
    return outcome;
}

TUpdateReport TKQXSAutoUpdater::TCore::FinishReport(std::vector<TOutcome> AOutcomes, std::vector<TDateValue> ANotTried)
{
    FDao->FlushQueue();
    const TWriteReport written = FDao->TakeWriteReport();
    std::sort(AOutcomes.begin(), AOutcomes.end(),
              [](const TOutcome& a, const TOutcome& b) { return a.Result.Date < b.Result.Date; });
    TUpdateReport report;
    report.Sought = static_cast<int32_t>(AOutcomes.size() + ANotTried.size());
    report.NotDone = std::move(ANotTried);
    for (const TOutcome& outcome : AOutcomes) {
        const TUpdateResult& result = outcome.Result;
        if (outcome.NotDone) {
            report.NotDone.push_back(result.Date);
            continue;
        }
        std::string failure;
        if (!result.Success) {
            failure = result.Message;
        } else if (outcome.Queued) {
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
    std::sort(report.NotDone.begin(), report.NotDone.end());
    Log(fmt::sprintf("Stored %d of %d days", report.Stored, report.Sought));
    for (const auto& [day, why] : report.Failed) {
        Log(fmt::sprintf("Failed %s: %s", FormatShortDate(day), why));
    }
    if (!report.NotDone.empty()) {
        Log(fmt::sprintf("Not done (cancelled): %d days", report.NotDone.size()));
    }
    TMutexLock guard(FCriticalSection);
    report.DaysAfterToday = FDaysAfterToday;
    FLastReport = report;
    return report;
}

bool TKQXSAutoUpdater::TCore::AnyWebsiteAnswers()
{
    // Short, so that a machine without network learns it at once; a website that answers at all answers this
    // fast. Never longer than the downloads' own timeout.
    const int timeoutMs = FFetcher->TimeoutMs();
    const auto probeWait = std::chrono::milliseconds(timeoutMs > 0 ? std::min(timeoutMs, 1500) : 1500);
    if (FFetcher->AnySourceAnswers(probeWait)) {
        return true;
    }
    Log("No website answered: no network");
    return false;
}

void TKQXSAutoUpdater::TCore::CompleteWithoutNetwork(std::vector<TDateValue> ADays)
{
    TUpdateReport report;
    report.Sought = static_cast<int32_t>(ADays.size());
    report.NotDone = std::move(ADays);
    report.NoNetwork = true;
    {
        TMutexLock guard(FCriticalSection);
        report.DaysAfterToday = FDaysAfterToday;
        FLastReport = report;
    }
    DoComplete(false, 0, kNoNetworkMessage);
}

void TKQXSAutoUpdater::TCore::RunSingleDate(TDateValue ADate)
{
    try {
        Log("Starting single date update for: " + FormatShortDate(ADate));
        DoProgress(ADate, 0, 1, "Starting update...");
        if (!AnyWebsiteAnswers()) {
            CompleteWithoutNetwork({ADate});
            return;
        }
        TOutcome outcome = ProcessDate(ADate, true);
        DoProgress(ADate, 1, 1, "Flushing to database...");
        const TUpdateReport report = FinishReport({std::move(outcome)});
        if (report.Failed.empty() && report.NotDone.empty()) {
            DoComplete(true, 1, "Single date update completed successfully");
        } else if (!report.NotDone.empty()) {
            DoComplete(false, 0, "Update cancelled. Processed 0/1 dates");
        } else {
            DoComplete(false, 0, "Single date update failed: " + report.Failed.front().second);
        }
    } catch (const std::exception& e) {
        DoComplete(false, 0, std::string("Single date update error: ") + e.what());
    }
}

void TKQXSAutoUpdater::TCore::RunDateRange(TDateValue AFromDate, TDateValue AToDate, int AParallel)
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
                FLastReport.DaysAfterToday = FDaysAfterToday;
            }
            DoComplete(true, 0, "No missing dates found in range");
            return;
        }
        DoProgress(0, 0, totalCount, fmt::sprintf("Found %d missing dates to process", totalCount));
        if (!AnyWebsiteAnswers()) {
            CompleteWithoutNetwork(missingDates);
            return;
        }
        // The days are downloads, not computations: each worker spends its time waiting for a website, so there
        // are as many workers as days allowed at the same time, whatever the number of cores. Each worker takes
        // the next day not yet started.
        const int parallel = std::max(1, AParallel);
        FFetcher->SetMaxPerHost(parallel);
        std::mutex outcomesMutex;
        std::vector<TOutcome> outcomes;
        std::vector<TDateValue> notTried;
        std::atomic<std::size_t> next{0};
        const auto work = [&] {
            for (std::size_t i = next++; i < missingDates.size(); i = next++) {
                const TDateValue day = missingDates[i];
                if (FCancelRequested) {
                    std::lock_guard<std::mutex> guard(outcomesMutex);
                    notTried.push_back(day);
                    continue;
                }
                TOutcome outcome = ProcessDate(day, false);
                const bool done = !outcome.NotDone;
                {
                    std::lock_guard<std::mutex> guard(outcomesMutex);
                    outcomes.push_back(std::move(outcome));
                }
                if (done) {
                    const int32_t n = ++processedCount;
                    if (n % 5 == 0) {
                        DoProgress(day, n, totalCount, fmt::sprintf("Processed %d/%d dates", n, totalCount));
                    }
                }
            }
        };
        std::vector<std::thread> workers;
        const auto workerCount = std::min<std::size_t>(static_cast<std::size_t>(parallel), missingDates.size());
        for (std::size_t w = 1; w < workerCount; ++w) {
            workers.emplace_back(work);
        }
        work();
        for (std::thread& worker : workers) {
            worker.join();
        }
        DoProgress(0, processedCount, totalCount, "Flushing to database...");
        const TUpdateReport report = FinishReport(std::move(outcomes), std::move(notTried));
        storedCount = report.Stored;
        if (!report.NotDone.empty() || FCancelRequested) {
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

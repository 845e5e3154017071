/*
 * Runs an update of the stored draw results: one day, or the missing days of a range. Each day is
 * downloaded through FFetcher, compared with what FDao holds, queued, and then reported to the UI
 * thread. For a range, RunDays probes the network, DownloadDays spreads the days over jthreads
 * running WorkOnDays, and each day goes through ProcessDate. FinishReport then flushes the queue
 * and counts a queued day as stored only once its write was committed. FCriticalSection guards
 * FIsRunning, FCurrentTask and FLastReport. FCancelRequested is shared by the fetcher and the
 * workers so they stop early, and FDetached silences every callback.
 */
#include "update/UpdaterCore.h"

#include "data/DrawCalendar.h"
#include "update/DebugChannel.h"
#include "update/KQXSDao.h"
#include "update/ResultPageReaders.h"
#include "update/UpdaterFiles.h"

#include <fmt/printf.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace morvanel {

// Each line is timestamped and ends in CRLF. It goes to the debug channel, and to the file only
// when file logging is on and a path is set; a failure here never stops an update.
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
    // The lambda holds a shared owner of the core, so the core lives until the UI thread has run
    // the callback. This needs the core to be owned by a shared_ptr.
    auto self = shared_from_this();
    // Blocks this worker until the UI thread has run the lambda. FDetached is checked again there
    // because it may change while the call waits.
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
    // The running state above is cleared even when no handler is called.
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
    // A direct call runs the handler on the calling thread, and only while the dispatcher is not
    // shut down; otherwise the handler runs on the UI thread and this call waits.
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

// The prizes in kPrizes order, separated by blanks, with "-" for an empty prize; used in the
// conflict and replacement log lines.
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

// Only the prize fields listed in kPrizes are compared.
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

// Cancellation gives NotDone rather than a failure. Every other problem is thrown, caught below,
// and becomes an "Error: " message in the log. A range run passes AStoredMayBeComplete false and
// skips the stored lookup, since it asks only for missing days.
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
        // With no stored day, or an incomplete one, the fetched record is queued as it is.
        if (stored && IsCompleteRecord(*stored)) {
            if (SamePrizes(*stored, fetched.Record)) {
                result.Success = true;
                result.Message = fmt::sprintf("Already stored with the same prizes (source %d)", fetched.Source);
                Log(fmt::sprintf("%s: %s", FormatShortDate(ADate), result.Message));
                return outcome;
            }
            // A complete day is replaced only when a second website agrees with the new prizes; two sources that
            // are one website (one name, or names of one address: 127.0.0.1 and localhost) are one opinion.
            const TFetchedRecord second =
                fetched.Source < TKQXSFetcher::kSourceCount
                    ? FFetcher->FetchRecord(ADate, fetched.Source + 1, &FCancelRequested, fetched.URL)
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
        // Success here means only that the record was queued. The write happens at FlushQueue in
        // FinishReport, which decides whether the day counts as stored.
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

// From is the first stored day, or the DAO's default start when none is stored. Owed is the draw
// days up to ALatest that the store lacks.
TKQXSAutoUpdater::TCore::TStoreAtStart TKQXSAutoUpdater::TCore::ReadStore(TDateValue AToday, TDateValue ALatest)
{
    const TStoredDays stored = FDao->ReadStoredDays(AToday);
    for (const TDateValue day : stored.After) {
        Log(fmt::sprintf("RODA holds %s, a day after today (%s); it is passed over", FormatShortDate(day),
                         FormatShortDate(AToday)));
    }
    TStoreAtStart store;
    store.From = stored.First != 0 ? stored.First : TKQXSDao::DefaultStartDate();
    store.Owed = morvanel::OwedDays(stored, ALatest);
    store.DaysAfterToday = stored.After;
    return store;
}

namespace {

// The owed days that AStored does not hold, ascending. Both ascending.
std::vector<TDateValue> StillOwed(const std::vector<TDateValue>& AOwed, const std::vector<TDateValue>& AStored)
{
    // std::set_difference needs both lists ascending. For example, owed {1, 2, 3} minus stored {2}
    // gives {1, 3}.
    std::vector<TDateValue> left;
    std::set_difference(AOwed.begin(), AOwed.end(), AStored.begin(), AStored.end(), std::back_inserter(left));
    return left;
}

} // namespace

TUpdateReport TKQXSAutoUpdater::TCore::FinishReport(std::vector<TOutcome> AOutcomes, const TStoreAtStart& AStore,
                                                    std::vector<TDateValue> ANotTried)
{
    // Flushing comes before taking the write report, so the report covers every day queued in this
    // run.
    FDao->FlushQueue();
    const TWriteReport written = FDao->TakeWriteReport();
    // Sorting by date leaves Failed and StoredDays ascending, which StillOwed needs below.
    std::sort(AOutcomes.begin(), AOutcomes.end(),
              [](const TOutcome& a, const TOutcome& b) { return a.Result.Date < b.Result.Date; });
    TUpdateReport report;
    // Sought counts the days tried plus the days never tried, before either list is moved.
    report.Sought = static_cast<int32_t>(AOutcomes.size() + ANotTried.size());
    report.NotDone = std::move(ANotTried);
    for (const TOutcome& outcome : AOutcomes) {
        const TUpdateResult& result = outcome.Result;
        // Days broken off by a cancel count as not done, neither stored nor failed.
        if (outcome.NotDone) {
            report.NotDone.push_back(result.Date);
            continue;
        }
        std::string failure;
        if (!result.Success) {
            failure = result.Message;
        } else if (outcome.Queued) {
            const std::string ngay = DateToNgayText(result.Date);
            // A queued day whose Ngay text is not among the committed writes is a failure. Its
            // reason comes from the failed writes, the last match winning, or else is the wait
            // message.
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
    // The days still owed are those owed at the start minus those stored in this run.
    const std::vector<TDateValue> owed = StillOwed(AStore.Owed, report.StoredDays);
    report.Owed = static_cast<int32_t>(owed.size());
    report.OldestOwed = owed.empty() ? 0 : owed.front();
    report.LeftForLater = AStore.LeftForLater;
    report.DaysAfterToday = AStore.DaysAfterToday;
    Log(fmt::sprintf("Stored %d of %d days", report.Stored, report.Sought));
    for (const auto& [day, why] : report.Failed) {
        Log(fmt::sprintf("Failed %s: %s", FormatShortDate(day), why));
    }
    if (!report.NotDone.empty()) {
        Log(fmt::sprintf("Not done (cancelled): %d days", report.NotDone.size()));
    }
    if (report.Owed > 0) {
        Log(fmt::sprintf("Still owed: %d draw days, the oldest %s", report.Owed, FormatShortDate(report.OldestOwed)));
    }
    // Stored under the lock because other threads read FLastReport.
    TMutexLock guard(FCriticalSection);
    FLastReport = report;
    return report;
}

bool TKQXSAutoUpdater::TCore::AnyWebsiteAnswers()
{
    // Short, so that a machine without network learns it at once; a website that answers at all answers this
    // fast. Never longer than the downloads' own timeout.
    const int timeoutMs = FFetcher->TimeoutMs();
    // For example, a timeout of 800 ms probes for 800 ms, 5000 ms probes for 1500 ms, and 0 or
    // less also uses 1500 ms.
    const auto probeWait = std::chrono::milliseconds(timeoutMs > 0 ? std::min(timeoutMs, 1500) : 1500);
    if (FFetcher->AnySourceAnswers(probeWait)) {
        return true;
    }
    Log("No website answered: no network");
    return false;
}

// Every asked day is reported as not done, and the owed count is the one read at the start.
void TKQXSAutoUpdater::TCore::CompleteWithoutNetwork(std::vector<TDateValue> ADays, const TStoreAtStart& AStore)
{
    TUpdateReport report;
    report.Sought = static_cast<int32_t>(ADays.size());
    std::sort(ADays.begin(), ADays.end());
    report.NotDone = std::move(ADays);
    report.NoNetwork = true;
    report.Owed = static_cast<int32_t>(AStore.Owed.size());
    report.OldestOwed = AStore.Owed.empty() ? 0 : AStore.Owed.front();
    report.LeftForLater = AStore.LeftForLater;
    report.DaysAfterToday = AStore.DaysAfterToday;
    {
        // Stored before DoComplete, so the completion handler already finds this report.
        TMutexLock guard(FCriticalSection);
        FLastReport = report;
    }
    DoComplete(false, 0, kNoNetworkMessage);
}

// Order of steps: read the store, refuse a no-draw day before any network use, probe the websites,
// process the day, then flush and report.
void TKQXSAutoUpdater::TCore::RunSingleDate(TDateValue ADate, TDateValue AToday, TDateValue ALatest)
{
    try {
        Log("Starting single date update for: " + FormatShortDate(ADate));
        DoProgress(ADate, 0, 1, "Starting update...");
        const TStoreAtStart store = ReadStore(AToday, ALatest);
        if (const TNoDrawReason noDraw = NoDrawReasonOf(ADate); noDraw != TNoDrawReason::None) {
            // Not asked for: a website's page for such a day can only hold another day's numbers.
            TOutcome refused;
            refused.Result.Date = ADate;
            refused.Result.Message =
                FormatDateDMY(ADate) + ": " + std::string(NoDrawText(noDraw)) + ", no draw that day";
            Log("Not asked for: " + refused.Result.Message);
            // The refused outcome has Success false, so FinishReport puts exactly one entry in
            // Failed, and front() below has one to read.
            const TUpdateReport report = FinishReport({std::move(refused)}, store);
            DoComplete(false, 0, "Single date update failed: " + report.Failed.front().second);
            return;
        }
        if (!AnyWebsiteAnswers()) {
            CompleteWithoutNetwork({ADate}, store);
            return;
        }
        // True lets the stored day be compared, so a complete stored day can be replaced only
        // after the second-website check.
        TOutcome outcome = ProcessDate(ADate, true);
        DoProgress(ADate, 1, 1, "Flushing to database...");
        const TUpdateReport report = FinishReport({std::move(outcome)}, store);
        // No failure and nothing cancelled is success; a not-done day means a cancel; otherwise
        // the single failure's reason is passed on.
        if (report.Failed.empty() && report.NotDone.empty()) {
            DoComplete(true, 1, "Single date update completed successfully");
        } else if (!report.NotDone.empty()) {
            DoComplete(false, 0, "Update cancelled. Processed 0/1 dates");
        } else {
            DoComplete(false, 0, "Single date update failed: " + report.Failed.front().second);
        }
    } catch (const std::exception& e) {
        Log(std::string("Single date update error: ") + e.what());
        DoComplete(false, 0, std::string("Single date update error: ") + e.what());
    }
}

void TKQXSAutoUpdater::TCore::RunDateRange(TDateValue AFromDate, TDateValue AToDate, TDateValue AToday,
                                           TDateValue ALatest, int AParallel, int ADeadlineSeconds)
{
    try {
        Log(fmt::sprintf("Starting date range update: %s to %s", FormatShortDate(AFromDate), FormatShortDate(AToDate)));
        const TStoreAtStart store = ReadStore(AToday, ALatest);
        const std::vector<TDateValue> missingDates = FDao->GetMissingDates(AFromDate, AToDate);
        // When nothing is missing, a fresh report with only the owed figures replaces the last
        // one, and the run completes as a success with 0 days.
        if (missingDates.empty()) {
            {
                TMutexLock guard(FCriticalSection);
                FLastReport = {};
                FLastReport.Owed = static_cast<int32_t>(store.Owed.size());
                FLastReport.OldestOwed = store.Owed.empty() ? 0 : store.Owed.front();
                FLastReport.DaysAfterToday = store.DaysAfterToday;
            }
            DoComplete(true, 0, "No missing dates found in range");
            return;
        }
        RunDays(missingDates, store, AParallel, ADeadlineSeconds);
    } catch (const std::exception& e) {
        Log(std::string("Date range update error: ") + e.what());
        DoComplete(false, 0, std::string("Date range update error: ") + e.what());
    }
}

// Only the first failure is kept. Setting the cancel flag makes the other workers stop at their
// next check.
void TKQXSAutoUpdater::TCore::FailDays(TDayWorkers& AWorkers, const std::string& AWhy)
{
    {
        std::lock_guard<std::mutex> guard(AWorkers.Mutex);
        if (AWorkers.Run.Failure.empty()) {
            AWorkers.Run.Failure = AWhy;
        }
    }
    FCancelRequested = true;
}

void TKQXSAutoUpdater::TCore::WorkOnDays(TDayWorkers& AWorkers)
{
    const std::vector<TDateValue>& days = AWorkers.Days;
    const auto totalCount = static_cast<int32_t>(days.size());
    try {
        // Each worker takes the next index from the shared counter. After a cancel, the days still
        // taken are recorded as not tried and are not downloaded.
        for (std::size_t i = AWorkers.Next++; i < days.size(); i = AWorkers.Next++) {
            const TDateValue day = days[i];
            if (FCancelRequested) {
                std::lock_guard<std::mutex> guard(AWorkers.Mutex);
                AWorkers.Run.NotTried.push_back(day);
                continue;
            }
            // False, because a range asks only for days the store lacks.
            TOutcome outcome = ProcessDate(day, false);
            const bool done = !outcome.NotDone;
            {
                std::lock_guard<std::mutex> guard(AWorkers.Mutex);
                // Cancelled outcomes are kept too; FinishReport moves them to NotDone. Processed
                // counts only the finished days.
                AWorkers.Run.Outcomes.push_back(std::move(outcome));
            }
            if (done) {
                const int32_t n = ++AWorkers.Processed;
                // For example, with 12 days progress is reported at 5 and 10. Each report blocks
                // this worker until the UI thread has run it.
                if (n % 5 == 0) {
                    DoProgress(day, n, totalCount, fmt::sprintf("Processed %d/%d dates", n, totalCount));
                }
            }
        }
    } catch (const std::bad_alloc&) {
        FailDays(AWorkers, "out of memory");
    } catch (const std::exception& e) {
        FailDays(AWorkers, e.what());
    }
    {
        // Running is lowered under the mutex before the notify, so the waiting thread's predicate
        // sees the new count.
        std::lock_guard<std::mutex> guard(AWorkers.Mutex);
        --AWorkers.Running;
    }
    AWorkers.Ended.notify_all();
}

TKQXSAutoUpdater::TCore::TDaysRun TKQXSAutoUpdater::TCore::DownloadDays(const std::vector<TDateValue>& ADays,
                                                                        int AParallel, int ADeadlineSeconds)
{
    // The days are downloads, not computations: each worker spends its time waiting for a website, so there
    // are as many workers as days allowed at the same time, whatever the number of cores. Each worker takes
    // the next day not yet started. This thread only watches the deadline.
    const int parallel = std::clamp(AParallel, kMinParallelFetches, kMaxParallelFetches);
    // The per-host limit matches the number of workers.
    FFetcher->SetMaxPerHost(parallel);
    TDayWorkers shared(ADays);
    // There are never more workers than days; one day gets one worker.
    const auto workerCount = std::min<std::size_t>(static_cast<std::size_t>(parallel), ADays.size());
    // Joined when they go, whichever way this function is left.
    std::vector<std::jthread> workers;
    workers.reserve(workerCount);
    for (std::size_t w = 0; w < workerCount; ++w) {
        {
            std::lock_guard<std::mutex> guard(shared.Mutex);
            // Running is raised before the thread starts, so the wait below cannot see 0 while a
            // worker is still about to run. It is lowered again if the start throws.
            ++shared.Running;
        }
        try {
            workers.emplace_back([this, &shared] { WorkOnDays(shared); });
        } catch (const std::exception& e) {
            {
                std::lock_guard<std::mutex> guard(shared.Mutex);
                --shared.Running;
            }
            // The threads already started stop at their next look at the cancel; the run reports what it did.
            Log(fmt::sprintf("Cannot start download thread %d of %d: %s", w + 1, workerCount, e.what()));
            FailDays(shared,
                     fmt::sprintf("cannot start a download thread (%d of %d): %s", w + 1, workerCount, e.what()));
            break;
        }
    }
    {
        std::unique_lock<std::mutex> lock(shared.Mutex);
        const auto allEnded = [&] { return shared.Running == 0; };
        // A deadline of 0 or less waits with no limit. When the deadline passes, the cancel flag
        // is set and the wait goes on until every worker ends, because the workers use shared on
        // this stack.
        if (ADeadlineSeconds > 0) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(ADeadlineSeconds);
            if (!shared.Ended.wait_until(lock, deadline, allEnded)) {
                shared.Run.DeadlinePassed = true;
                Log(fmt::sprintf("Deadline of %d s passed: the downloads under way are broken off", ADeadlineSeconds));
                FCancelRequested = true;
            }
        }
        shared.Ended.wait(lock, allEnded);
    }
    // Clearing the jthreads joins them.
    workers.clear();
    // Days no worker took (none could be started, or all stopped early).
    for (std::size_t i = shared.Next; i < ADays.size(); ++i) {
        shared.Run.NotTried.push_back(ADays[i]);
    }
    shared.Run.Processed = shared.Processed;
    return std::move(shared.Run);
}

void TKQXSAutoUpdater::TCore::CompleteDays(const TDaysRun& ARun, const TUpdateReport& AReport, int32_t ATotal,
                                           int ADeadlineSeconds)
{
    // Checked in order: a worker failure, then the deadline, then a cancel, then success.
    // FLastReport, already set by FinishReport, is amended for the first two.
    if (!ARun.Failure.empty()) {
        {
            TMutexLock guard(FCriticalSection);
            FLastReport.Error = ARun.Failure;
        }
        Log("Date range update error: " + ARun.Failure);
        DoComplete(false, AReport.Stored, "Date range update error: " + ARun.Failure);
    } else if (ARun.DeadlinePassed) {
        {
            TMutexLock guard(FCriticalSection);
            FLastReport.DeadlinePassed = true;
        }
        DoComplete(
            false, AReport.Stored,
            fmt::sprintf("Deadline of %d s passed. Processed %d/%d dates", ADeadlineSeconds, ARun.Processed, ATotal));
    } else if (!AReport.NotDone.empty() || FCancelRequested) {
        DoComplete(false, AReport.Stored,
                   fmt::sprintf("Update cancelled. Processed %d/%d dates", ARun.Processed, ATotal));
    } else {
        DoComplete(true, AReport.Stored,
                   fmt::sprintf("Date range update completed. Stored %d of %d dates", AReport.Stored, ATotal));
    }
}

void TKQXSAutoUpdater::TCore::RunDays(const std::vector<TDateValue>& ADays, const TStoreAtStart& AStore, int AParallel,
                                      int ADeadlineSeconds)
{
    // Kept outside the try, so an exception after FinishReport still reports how many days were
    // stored.
    int32_t storedCount = 0;
    try {
        const auto totalCount = static_cast<int32_t>(ADays.size());
        // A date of 0 means no current day yet.
        DoProgress(0, 0, totalCount, fmt::sprintf("Found %d missing dates to process", totalCount));
        if (!AnyWebsiteAnswers()) {
            CompleteWithoutNetwork(ADays, AStore);
            return;
        }
        TDaysRun run = DownloadDays(ADays, AParallel, ADeadlineSeconds);
        DoProgress(0, run.Processed, totalCount, "Flushing to database...");
        const TUpdateReport report = FinishReport(std::move(run.Outcomes), AStore, std::move(run.NotTried));
        storedCount = report.Stored;
        CompleteDays(run, report, totalCount, ADeadlineSeconds);
    } catch (const std::bad_alloc&) {
        Log("Date range update error: out of memory");
        DoComplete(false, storedCount, "Date range update error: out of memory");
    } catch (const std::exception& e) {
        Log(std::string("Date range update error: ") + e.what());
        DoComplete(false, storedCount, std::string("Date range update error: ") + e.what());
    }
}

} // namespace morvanel

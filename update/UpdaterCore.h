#pragma once
// The state one running update shares with its updater, and what the task does: download each day, queue its
// record, flush the writer and turn the outcomes into the report. Private to update/: only the updater and its
// task include it.

#include "data/ThreadAnnotations.h"
#include "update/KQXSAutoUpdater_u.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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
    // Set by CancelUpdate, and by a run itself when its deadline passes or it cannot go on: the downloads under
    // way are broken off and no further day starts.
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
    // What a run found in the store before it asked for anything.
    struct TStoreAtStart
    {
        TDateValue From = 0;                    // where the owed days start: the first stored day
        std::vector<TDateValue> Owed;           // the draw days owed, ascending
        std::vector<TDateValue> DaysAfterToday; // stored days after today, ascending: wrong dates
        int32_t LeftForLater = 0;               // owed days the run does not ask for (MaxDaysPerRun)
    };
    // Reads the store as a run starts: the days it owes up to ALatest and the days stored after AToday (logged).
    // Throws std::runtime_error when RODA cannot be read.
    TStoreAtStart ReadStore(TDateValue AToday, TDateValue ALatest);
    // Fetches and reads the day; queues its record when it is whole and does not make the stored day worse.
    // AStoredMayBeComplete: the day may have a complete stored row (a single-day update); the days of a range
    // are those without one, so their stored rows need not be read.
    TOutcome ProcessDate(TDateValue ADate, bool AStoredMayBeComplete);
    // Flushes the writer and turns the days' outcomes into the report: a queued day counts as stored only once
    // its batch committed; the days still owed are those owed at the start that were not stored. Logs every
    // failed day with its reasons. ANotTried: days a cancel kept from starting.
    TUpdateReport FinishReport(std::vector<TOutcome> AOutcomes, const TStoreAtStart& AStore,
                               std::vector<TDateValue> ANotTried = {});
    // One quick try of the three websites; false (logged) when none answers.
    bool AnyWebsiteAnswers();
    // Ends an update that found no website: every day sought is not done.
    void CompleteWithoutNetwork(std::vector<TDateValue> ADays, const TStoreAtStart& AStore);
    void RunSingleDate(TDateValue ADate, TDateValue AToday, TDateValue ALatest);
    void RunDateRange(TDateValue AFromDate, TDateValue AToDate, TDateValue AToday, TDateValue ALatest, int AParallel,
                      int ADeadlineSeconds);
    // Downloads ADays in their order, AParallel at a time (each on a thread of its own), until they are all done,
    // a cancel, ADeadlineSeconds (0 or less: none) or a failure to start a thread ends the run; then reports.
    void RunDays(const std::vector<TDateValue>& ADays, const TStoreAtStart& AStore, int AParallel,
                 int ADeadlineSeconds);
    // What the downloads of a run's days came to.
    struct TDaysRun
    {
        std::vector<TOutcome> Outcomes;   // one per day a worker took
        std::vector<TDateValue> NotTried; // days no worker started: a cancel, the deadline or a failure came first
        std::string Failure;              // why the run could not go on (a thread not started, memory run out)
        bool DeadlinePassed = false;
        int32_t Processed = 0; // days done
    };
    // What the workers of one run share. Run's lists and failure, and Running, are guarded by Mutex.
    struct TDayWorkers
    {
        explicit TDayWorkers(const std::vector<TDateValue>& ADays) : Days(ADays) {}
        const std::vector<TDateValue>& Days;
        std::mutex Mutex;
        std::condition_variable Ended; // a worker ended
        int Running = 0;
        std::atomic<std::size_t> Next{0}; // the index of the next day not yet started
        std::atomic<int32_t> Processed{0};
        TDaysRun Run;
    };
    // The downloading part of RunDays; returns once every worker has ended.
    TDaysRun DownloadDays(const std::vector<TDateValue>& ADays, int AParallel, int ADeadlineSeconds);
    // One worker: takes the next day not yet started until none is left; a cancel turns the rest into days not
    // tried. Runs on a worker's own thread.
    void WorkOnDays(TDayWorkers& AWorkers);
    // Keeps the first reason the run cannot go on and stops the days not yet started.
    void FailDays(TDayWorkers& AWorkers, const std::string& AWhy);
    // The completion of RunDays that says how the run ended, with the days stored.
    void CompleteDays(const TDaysRun& ARun, const TUpdateReport& AReport, int32_t ATotal, int ADeadlineSeconds);
};

} // namespace morvanel

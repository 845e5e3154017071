#pragma once
// TKQXSAutoUpdater: brings RODA up to date in the background. It owns the page fetcher and the queued
// writer, and offers three updates: one day, the missing days of a range, and the days the store owes (every
// draw day from its first stored day up to the latest day whose results are out without a whole row, newest
// first, within MaxDaysPerRun and DeadlineSeconds). One update runs at a time, as one task on the shared
// oneTBB pool; a range downloads MaxParallelFetches days at the same time. Before the first download one quick
// probe tells whether any website answers at all; when none does, the update ends at once ("No network:
// nothing downloaded"). Progress and completion
// are delivered on the user-interface thread through the dispatcher, the reporting thread waiting until the
// callback has returned.
//
// Settings are read from DAVARurezav.ini when the updater is created and written back when it is destroyed;
// its messages go to the debug channel ("[TKQXSAutoUpdater] ") and, while LogToFile is on, are appended to
// DAVARurezav.log as "[yyyy-mm-dd hh:nn:ss] message" with CR LF.
//
// Every public operation is called on the user-interface thread.

#include "data/DBConnection.h"
#include "data/DateValue.h"
#include "update/Dispatcher.h"
#include "update/KQXSFetcher.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morvanel {

class TKQXSDao;

// The outcome of one day.
struct TUpdateResult
{
    bool Success = false; // the day's whole record was handed to the writer (or was stored already)
    TDateValue Date = 0;
    std::string Message;
    int32_t RetryCount = 0; // always 0: attempts are not reported upward
};

// What an update did, for the completion's listeners: the days it sought, the days it committed to RODA (a
// day whose stored row already held the same prizes counts as stored; nothing is written for it), and every day
// that failed with its reasons. Ready when the completion is delivered.
struct TUpdateReport
{
    int32_t Sought = 0;
    int32_t Stored = 0;
    std::vector<TDateValue> StoredDays;                     // ascending
    std::vector<std::pair<TDateValue, std::string>> Failed; // ascending by day
    std::vector<TDateValue> NotDone; // ascending: days not tried, or stopped while downloading, by a cancel
    bool NoNetwork = false;          // no website answered the probe: nothing was downloaded
    // Days stored after today (Vietnam time), ascending: a wrong date, passed over when the missing days are
    // worked out.
    std::vector<TDateValue> DaysAfterToday;
    // The draw days the store still owes after the run (every draw day from its first stored day up to the latest
    // day whose result is out without a whole row), and the oldest of them (0 when none).
    int32_t Owed = 0;
    TDateValue OldestOwed = 0;
    int32_t LeftForLater = 0;    // owed days the run did not ask for: beyond MaxDaysPerRun, the oldest ones
    bool DeadlinePassed = false; // the run's deadline broke it off; the days not done are in NotDone
    std::string Error;           // the run could not go on (a thread not started, memory run out); empty otherwise
};

// ACurrentDate 0 means no particular day.
using TUpdateProgressEvent =
    std::function<void(TDateValue ACurrentDate, int32_t AProcessed, int32_t ATotal, const std::string& AMessage)>;
using TUpdateCompleteEvent = std::function<void(bool ASuccess, int32_t AProcessedCount, const std::string& AMessage)>;

// What the updater takes from its surroundings, so that tests can set the time and use a temp dir.
struct TUpdaterEnvironment
{
    // The folder of DAVARurezav.ini and DAVARurezav.log (the program's own folder in the applications).
    std::filesystem::path Directory;
    // The date and time in Vietnam (the draw's clock) as a date value with the time of day as its fraction;
    // empty: the system clock at UTC+7. When set, the log's time stamps follow it too (otherwise they are local
    // time). Called from any thread.
    std::function<TDateValue()> Clock;
    // How long CancelUpdate waits for a running task.
    std::chrono::milliseconds CancelWait{5000};
};

class TKQXSAutoUpdater
{
public:
    // The range of MaxParallelFetches used: a value outside it is taken as its nearest end (logged). Each day in
    // progress has a thread and a connection of its own; more than this would only burden the websites.
    static constexpr int kMinParallelFetches = 1;
    static constexpr int kMaxParallelFetches = 16;

    // Creates the fetcher and the writer (on AConnection, which may be null: every read then gives
    // its default and every batch fails, traced), sets the defaults and reads the settings file.
    // REQUIRES: ADispatcher is not null (throws std::invalid_argument otherwise).
    TKQXSAutoUpdater(std::shared_ptr<TDBConnection> AConnection, std::shared_ptr<TDispatcher> ADispatcher,
                     TUpdaterEnvironment AEnvironment);

    // Stops delivering callbacks (a task that has not delivered its completion yet never will), cancels a
    // running update (StopAutoUpdate and CancelUpdate), writes the settings file, waits for the last task to let
    // go, and lets go of the fetcher and the writer: the writer flushes and stops here unless a task still
    // running keeps them alive until it ends. Those waits share one CancelWait, so a task stuck in a download
    // holds the destruction up for CancelWait at most.
    ~TKQXSAutoUpdater();

    TKQXSAutoUpdater(const TKQXSAutoUpdater&) = delete;
    TKQXSAutoUpdater& operator=(const TKQXSAutoUpdater&) = delete;

    // Start the single-day or the range task and return at once. While an update runs the request is ignored
    // (logged, no callback). Every accepted request ends with exactly one completion. A day without a draw
    // (DrawCalendar.h) is never asked for: the single-day update of one fails with the reason. The range update
    // stops at ADeadlineSeconds (DeadlineSeconds when not given; 0 or less: none) like UpdateMissingDates. Both
    // first read the store; when it cannot be read, they fail with the reason ("... error: cannot read RODA: ...").
    void UpdateSingleDate(TDateValue ADate);
    void UpdateDateRange(TDateValue AFromDate, TDateValue AToDate, std::optional<int> ADeadlineSeconds = {});

    // The days the store owes (OwedDays), the newest first, at most MaxDaysPerRun of them, so that a limit never
    // holds up the latest result; the run is broken off at ADeadlineSeconds (DeadlineSeconds when not given; 0 or
    // less: none) and its days not done are reported. When nothing is owed, or the store cannot be read (or there
    // is none), the completion is delivered on this thread before the call returns: (true, 0, "No missing dates
    // found") or (false, 0, "Missing dates update error: cannot read RODA: ..."). While an update runs the
    // request is ignored like the two above: logged, no callback, the running update untouched.
    void UpdateMissingDates(std::optional<int> ADeadlineSeconds = {});

    // The draw days the store owes now, ascending: every draw day from its first stored day (from the history's
    // first day when it holds none) up to GetLatestResultDate without a whole row. Throws std::runtime_error
    // "cannot read RODA: ..." when the store cannot be read. Reads the whole table (a few milliseconds).
    std::vector<TDateValue> OwedDays();

    // Asks a running update to stop (downloads under way are broken off, no further day starts) and waits for
    // it up to CancelWait; the task then completes on its own ("Update cancelled. Processed %d/%d dates"), the
    // days not done in its report's NotDone.
    void CancelUpdate();

    // Only logs the call: updates start when asked, never on a timer.
    void StartAutoUpdate();
    // Logs the call and cancels a running update as CancelUpdate does.
    void StopAutoUpdate();

    bool IsUpdateRunning() const;
    // Always the empty text: failures are told by the completion's message and LastReport.
    std::string GetLastError() const;

    // Reads DAVARurezav.ini: each key it holds as a whole number (a comment may follow it after ';' or '#') sets
    // its property, each key missing or not a whole number sets its default; a missing file, or one above 1 MB,
    // changes nothing. A file that is not text this program can read whole (a NUL byte, bad UTF-8, broken UTF-16)
    // changes nothing either, and the log says which file and why. Source addresses are read too, never written.
    void LoadSettings();
    // Writes into DAVARurezav.ini the properties whose value differs from what the file says (a key missing is
    // added to its section, a section missing at the end; a value the reader could not take stays unless the
    // property changed), and keeps every other byte: comments, unknown lines, repeated keys and sections, the
    // byte-order mark, the line ends and the encoding (UTF-8, or UTF-16 with a byte-order mark). A file that needs
    // no change is not written; otherwise a temporary file is renamed over it, with the file's permissions. A file
    // that is read-only or cannot be read (above 1 MB, not text this program can read) is left as it is. Failures
    // are logged, never thrown.
    void SaveSettings();

    // Properties. The callbacks run on the user-interface thread; an unset one is not called.
    const TUpdateProgressEvent& OnProgress() const;
    void SetOnProgress(TUpdateProgressEvent AEvent);
    const TUpdateCompleteEvent& OnComplete() const;
    void SetOnComplete(TUpdateCompleteEvent AEvent);
    bool AutoUpdateEnabled() const { return FAutoUpdateEnabled; }
    void SetAutoUpdateEnabled(bool AValue) { FAutoUpdateEnabled = AValue; }
    int AutoUpdateHour() const { return FAutoUpdateHour; }
    void SetAutoUpdateHour(int AValue) { FAutoUpdateHour = AValue; }
    int AutoUpdateMinute() const { return FAutoUpdateMinute; }
    void SetAutoUpdateMinute(int AValue) { FAutoUpdateMinute = AValue; }
    // Days downloaded at the same time by a range update, each on its own connection, and the most requests
    // under way at once to one website; read when a task is accepted, and used within kMinParallelFetches to
    // kMaxParallelFetches (a value outside is logged and taken as the nearest end; the property keeps it as set).
    int MaxParallelFetches() const { return FMaxParallelFetches; }
    void SetMaxParallelFetches(int AValue) { FMaxParallelFetches = AValue; }
    // The most owed days one UpdateMissingDates asks for (the newest ones); 0 or less: every owed day.
    int MaxDaysPerRun() const { return FMaxDaysPerRun; }
    void SetMaxDaysPerRun(int AValue) { FMaxDaysPerRun = AValue; }
    // Seconds after which a run of the owed days or of a range is broken off; 0 or less: none.
    int DeadlineSeconds() const { return FDeadlineSeconds; }
    void SetDeadlineSeconds(int AValue) { FDeadlineSeconds = AValue; }
    bool LogToFile() const;
    void SetLogToFile(bool AValue);

    // The fetcher, for its settings (timeouts, attempts, pause, source addresses).
    TKQXSFetcher& Fetcher();

    // What the last finished update did; empty before the first. Read it in (or after) the completion callback.
    TUpdateReport LastReport() const;

    // The handle of the last accepted task (ready once it has ended, completion delivered); invalid before the
    // first. Lets a caller wait for a task that outlived the cancel wait.
    std::shared_future<void> LastTask() const;

    // The latest day whose results are out: today from AutoUpdateHour:AutoUpdateMinute on, yesterday before,
    // both in Vietnam's time.
    TDateValue GetLatestResultDate() const;

    // The same for a program that only reads: the hour and minute from ADirectory's DAVARurezav.ini (their
    // defaults when it has none or cannot be read), AVietnamNow the date and time in Vietnam. Never writes.
    static TDateValue LatestResultDateIn(const std::filesystem::path& ADirectory, TDateValue AVietnamNow);

private:
    struct TCore;

    // Sets every setting of the settings file to its default.
    void ApplyDefaultSettings();
    // False when an update runs (the request logged as AIgnoredMessage and dropped) or the task could not be
    // started (completed with AFailedMessage and the reason).
    bool StartTask(const char* AIgnoredMessage, const std::string& AFailedMessage, std::function<void(TCore&)> ABody);
    // MaxParallelFetches within its range, logged when it is not.
    int ParallelFetchesToUse();
    // The deadline of a run: AGiven, or DeadlineSeconds.
    int DeadlineToUse(std::optional<int> AGiven) const { return AGiven.value_or(FDeadlineSeconds); }
    void Log(const std::string& AMessage);

    std::shared_ptr<TCore> FCore; // shared with the running task
    std::filesystem::path FConfigFile;
    // The settings file's properties; their defaults are set from the settings table in the constructor.
    bool FAutoUpdateEnabled = false;
    int FAutoUpdateHour = 0;
    int FAutoUpdateMinute = 0;
    int FMaxParallelFetches = 0;
    int FMaxDaysPerRun = 0;
    int FDeadlineSeconds = 0;
    // The value each setting of the file took when it was read (its default when the file had none or it was not
    // a whole number), in the order of the settings table.
    std::vector<int> FLoadedSettings;
    std::chrono::milliseconds FCancelWait;
    // Set by the destructor: no wait goes beyond it.
    std::optional<std::chrono::steady_clock::time_point> FWaitDeadline;
};

} // namespace morvanel

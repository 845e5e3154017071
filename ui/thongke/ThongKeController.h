#pragma once
// The main window's start-up and downloads, without the window: opens RODA.db, creates the digit store, runs the
// start-up update check with its wait budget, loads the store, and runs the downloads of missing days in the
// background (the one after start-up, "Cập Nhật", and their "Dừng"), reloading the store when one ends. The window
// forwards to it and shows what it reports through TThongKeHooks; tests drive it without a window.
//
// Everything here runs on the user-interface thread; the updater's callbacks reach it there through the
// dispatcher, during a pump.

#include "data/DBConnection.h"
#include "data/DateValue.h"
#include "data/KQXSMemoryManager_u.h"
#include "update/KQXSAutoUpdater_u.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace morvanel {

class TQtDispatcher;

// What the main window takes from its surroundings; tests replace each of these.
struct TThongKeOptions
{
    // The data folder: where RODA.db, DAVARurezav.ini and DAVARurezav.log lie; empty: the program's own folder.
    std::filesystem::path DataDir;
    // Today's date (the local clock in the application); sets the date picker at start-up.
    std::function<TDateValue()> Today;
    // Sees every status text as it is set, during start-up too (the splash screen shows them).
    std::function<void(const QString&)> OnStatus;

    // The start-up update check. The updater reads DAVARurezav.ini and appends to DAVARurezav.log in DataDir.
    // False skips the check and the download after it: for tests that are about something else.
    bool UpdateCheck = true;
    // The local date and time the updater goes by (the fraction is the time of day); empty: the local clock.
    std::function<TDateValue()> UpdaterClock;
    // Sleeps one poll of the wait (it is given 100 ms); empty: this thread sleeps. Tests count the polls and
    // shorten them, so the whole 300-poll budget runs in a fraction of its 30 seconds.
    std::function<void(std::chrono::milliseconds)> UpdateSleep;
    // How long a cancel waits for the running update: after the wait budget, on "Dừng", and at shutdown.
    std::chrono::milliseconds UpdateCancelWait{5000};
    // Polled at every step of the start-up wait: true ends the wait at once ("Bỏ qua" on the splash). The
    // download goes on in the background; its days are loaded when it ends.
    std::function<bool()> SkipUpdateWait;

    // Remember the window's size and position, the look-back and the position list, and the back-test window's
    // settings, between runs (QSettings in the user's configuration folder). Off unless the application turns
    // it on, so that windows made by tests neither read nor write anyone's settings.
    bool RememberSettings = false;
};

// How the controller reaches the window. Every hook may be empty.
struct TThongKeHooks
{
    // Every status text, in order.
    std::function<void(const QString&)> Status;
    // Let the event loop process what is pending (repaints, input, completions of background work).
    std::function<void()> Pump;
    // A background download started (true) or ended (false): the window greys "Cập Nhật" and offers "Dừng".
    std::function<void(bool running)> DownloadRunning;
    // The store was loaded again after a background download: the window shows its statistics again.
    std::function<void()> StoreReloaded;
};

// How the start-up update check ended.
enum class TStartupCheck {
    NotRun,    // the check was off, or start-up failed before it
    Completed, // the updater reported completion within the budget
    TimedOut,  // the budget was spent and the update cancelled
    Skipped,   // the player stopped waiting; the download goes on
    Error,     // creating the updater or starting the update threw
};

class TThongKeController
{
public:
    TThongKeController(TThongKeOptions options, TThongKeHooks hooks);
    // Shutdown(), if not done yet.
    ~TThongKeController();

    TThongKeController(const TThongKeController&) = delete;
    TThongKeController& operator=(const TThongKeController&) = delete;

    // Start-up from the connection to the load: status texts, ConnectDatabase, the store, the start-up check and
    // the load, pumping after each status. Throws what ConnectDatabase throws (after its message box); the caller
    // turns it into the start-up error.
    void RunStartup();

    // After the window is shown: when the start-up check ended without every day (timed out, skipped, failed
    // or with days that failed), downloads what is still missing in the background. Nothing when the check did
    // not run or found nothing missing.
    void StartDownloadAfterStartup();

    // "Cập Nhật": downloads the missing days in the background, "Đang tải: 37/114 ngày" in the status, then
    // reloads the store and ends with a last line ("Đã tải 114/114 ngày", or the days still missing). Nothing
    // while a download runs. Never throws: an error ends as a status text.
    void StartDownload();
    // "Dừng": cancels the running download (between days; waits at most the cancel wait). The days already
    // written are loaded when its completion arrives. Nothing when no download runs.
    void StopDownload();
    // A download started by this controller runs (its completion has not been delivered yet).
    bool DownloadRunning() const { return FDownloadRunning; }

    // Stops what runs in the background and frees the updater, the store and the connection, in that order;
    // afterwards no callback reaches the hooks. Safe to call twice.
    void Shutdown();

    // The last status text set.
    const QString& StatusText() const { return FStatus; }
    // The store's own line, set after each load: "RODA có: 7,804 ngày (đến 22/08/2026)", followed by " — thiếu 3
    // ngày quay, cũ nhất 10/05/2026" while the store owes draw days (as the updater counts them: every draw day
    // from its first stored day up to the latest result without a whole row). Empty before the first load.
    const QString& StoreStatusText() const { return FStoreStatus; }
    TStartupCheck StartupCheck() const { return FStartupCheck; }

    // Null when start-up failed before creating it, and after Shutdown.
    TKQXSMemoryManager* MemoryManager() const { return FMemoryManager.get(); }
    // Null when RODA.db was not found or could not be opened.
    const std::shared_ptr<TDBConnection>& Connection() const { return FConnection; }
    // Null when the check was off or creating it failed.
    TKQXSAutoUpdater* DAVARurezav() const { return FDAVARurezav.get(); }
    // The start-up update (or any later one) has reported completion.
    bool UpdateCompleted() const { return FUpdateCompleted; }

    // The last line of a background download: "Đã tải 114/114 ngày", followed by " — còn thiếu 34 ngày quay, cũ
    // nhất 23/08/2026 (xem DAVARurezav.log)" while `owed` draw days are owed, and by "; đã dừng" when stopped.
    // `owed` below 0 (not known): " — 34 ngày chưa có (xem DAVARurezav.log)" when `stored` is below `total`.
    // `total` 0: nothing was missing.
    static QString DownloadLastLine(int32_t stored, int32_t total, bool stopped, int32_t owed = -1,
                                    TDateValue oldestOwed = 0);
    // " — thiếu 3 ngày quay, cũ nhất 10/05/2026"; empty when `owed` is 0 or less.
    static QString OwedText(int32_t owed, TDateValue oldestOwed);

private:
    void ConnectDatabase();
    // Part of the start-up: waits for the updater's completion for at most 300 polls. Never throws.
    void RunStartupUpdateCheck();
    // Creates the dispatcher and the orchestrator on FConnection when they do not exist yet.
    void EnsureUpdater();
    // The orchestrator's completion, for the start-up check and for the background downloads.
    void HandleUpdateComplete(bool ASuccess, int32_t AProcessedCount, const std::string& AMessage);
    void HandleDownloadProgress(int32_t AProcessed, int32_t ATotal);
    // Marks the running update as a background download: progress in the status, reload at its end.
    void BeginBackgroundDownload();
    void ReloadAfterDownload(const QString& lastLine);
    void HandleLoadProgress(int32_t ACurrentRecord, int32_t ATotalRecords, const std::string& AMessage);
    void HandleLoadComplete(bool ASuccess);

    // The store's line after a load, with what it owes (read from RODA; left out when it cannot be read).
    QString MakeStoreStatus();
    void SetStatus(const QString& text);
    void Pump();

    TThongKeOptions FOptions;
    TThongKeHooks FHooks;
    QString FStatus;
    QString FStoreStatus;

    std::shared_ptr<TDBConnection> FConnection;
    std::unique_ptr<TKQXSMemoryManager> FMemoryManager;
    // Delivers the orchestrator's callbacks; shut down before the orchestrator goes, so that a task still running
    // can no longer reach the window.
    std::shared_ptr<TQtDispatcher> FDispatcher;
    std::unique_ptr<TKQXSAutoUpdater> FDAVARurezav;
    // Context of the deferred calls (the reload after a download): gone with the controller, so none outlives it.
    std::unique_ptr<QObject> FContext;

    TStartupCheck FStartupCheck = TStartupCheck::NotRun;
    bool FUpdateCompleted = false;
    bool FDownloadRunning = false; // a background download's completion is awaited
    bool FStopRequested = false;
    // The start-up check was cancelled at its budget: the download after start-up waits for that completion.
    bool FDownloadAfterCancel = false;
    int32_t FDownloadTotal = 0; // the missing days the running download reported
    bool FLoaded = false;       // the start-up load has run
    // Days written by updates that completed after the last load: a download's end reloads the store for them,
    // whether it wrote them or an earlier update that ended after the load (the start-up check's late
    // completion) did.
    int32_t FUnloadedDays = 0;
    bool FShutDown = false;
};

} // namespace morvanel

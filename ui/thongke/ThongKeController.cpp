#include "ui/thongke/ThongKeController.h"

#include "data/TextFormat.h"
#include "ui/common/MessageBox.h"
#include "ui/common/QtDispatcher.h"
#include "ui/common/QtSupport.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <thread>
#include <vector>

namespace morvanel {

namespace {

// The start-up wait: at most 300 polls, the seconds counter refreshed every 50 (a poll counts as 100 ms).
constexpr int kUpdateWaitPolls = 300;
constexpr int kUpdateStatusEveryPolls = 50;
constexpr int kPollsPerSecond = 10;
constexpr std::chrono::milliseconds kUpdatePollInterval{100};

} // namespace

TThongKeController::TThongKeController(TThongKeOptions options, TThongKeHooks hooks)
    : FOptions(std::move(options)), FHooks(std::move(hooks)), FContext(std::make_unique<QObject>())
{
}

TThongKeController::~TThongKeController()
{
    Shutdown();
}

void TThongKeController::SetStatus(const QString& text)
{
    FStatus = text;
    if (FHooks.Status) {
        FHooks.Status(text);
    }
}

void TThongKeController::Pump()
{
    if (FHooks.Pump) {
        FHooks.Pump();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Start-up

void TThongKeController::RunStartup()
{
    SetStatus(QStringLiteral("Bắt đầu khởi tạo..."));
    Pump();

    SetStatus(QStringLiteral("Đang kết nối database..."));
    Pump();
    ConnectDatabase();

    SetStatus(QStringLiteral("Đang khởi tạo memory manager..."));
    Pump();
    FMemoryManager = std::make_unique<TKQXSMemoryManager>(FConnection);
    FMemoryManager->OnLoadProgress = [this](int32_t current, int32_t total, const std::string& message) {
        HandleLoadProgress(current, total, message);
    };
    FMemoryManager->OnLoadComplete = [this](bool success, int32_t, const std::string&) { HandleLoadComplete(success); };
    FMemoryManager->OnPump = [this] { Pump(); };

    SetStatus(QStringLiteral("Đang kiểm tra cập nhật RODA..."));
    Pump();
    RunStartupUpdateCheck();

    SetStatus(QStringLiteral("Đang load dữ liệu RODA..."));
    Pump();
    FMemoryManager->LoadFromDatabase();
    FLoaded = true;
}

void TThongKeController::ConnectDatabase()
{
    const std::filesystem::path path = FOptions.DataDir / "RODA.db";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        ShowMessage(QStringLiteral("Không tìm thấy file RODA.db"));
        return;
    }
    try {
        FConnection = TDBConnection::OpenExisting(path);
    } catch (const std::exception& e) {
        ShowMessage(QStringLiteral("Lỗi kết nối database: ") + ToQString(e.what()));
        throw;
    }
}

void TThongKeController::HandleLoadProgress(int32_t ACurrentRecord, int32_t ATotalRecords, const std::string& AMessage)
{
    if (ATotalRecords < 1) {
        SetStatus(ToQString(AMessage));
    } else {
        const double percent = static_cast<double>(ACurrentRecord) * 100.0 / static_cast<double>(ATotalRecords);
        SetStatus(QStringLiteral("Đang load: %1/%2 (%3%)")
                      .arg(ToQString(FormatGrouped(ACurrentRecord)), ToQString(FormatGrouped(ATotalRecords)),
                           ToQString(FormatFixed(percent, 1))));
    }
    Pump();
}

void TThongKeController::HandleLoadComplete(bool ASuccess)
{
    if (ASuccess) {
        FStoreStatus = MakeStoreStatus();
    }
    SetStatus(ASuccess ? FStoreStatus : QStringLiteral("Load thất bại"));
    Pump();
}

QString TThongKeController::MakeStoreStatus()
{
    QString line = ToQString(FMemoryManager->GetStatusText());
    if (FDAVARurezav) {
        try {
            const std::vector<TDateValue> owed = FDAVARurezav->OwedDays();
            line += OwedText(static_cast<int32_t>(owed.size()), owed.empty() ? 0 : owed.front());
        } catch (const std::exception&) {
            // The update that ran before the load has said why RODA cannot be read; the count is left out.
        }
    }
    return line;
}

QString TThongKeController::OwedText(int32_t owed, TDateValue oldestOwed)
{
    if (owed <= 0) {
        return {};
    }
    return QStringLiteral(" — thiếu %1 ngày quay, cũ nhất %2")
        .arg(ToQString(FormatGrouped(owed)), ToQString(FormatDateDMY(oldestOwed)));
}

void TThongKeController::RunStartupUpdateCheck()
{
    if (!FOptions.UpdateCheck) {
        return;
    }
    try {
        EnsureUpdater();
        // Completes on this thread before returning when nothing is missing; otherwise the completion is
        // delivered during one of the pumps below.
        FDAVARurezav->UpdateMissingDates();

        const auto skipped = [this] { return FOptions.SkipUpdateWait && FOptions.SkipUpdateWait(); };
        int t = 0;
        while (!FUpdateCompleted && t < kUpdateWaitPolls && !skipped()) {
            Pump();
            if (skipped()) {
                break;
            }
            if (FOptions.UpdateSleep) {
                FOptions.UpdateSleep(kUpdatePollInterval);
            } else {
                std::this_thread::sleep_for(kUpdatePollInterval);
            }
            ++t;
            if (t % kUpdateStatusEveryPolls == 0) {
                SetStatus(QStringLiteral("Kiểm tra cập nhật... (%1 giây)").arg(t / kPollsPerSecond));
                Pump();
            }
        }
        if (FUpdateCompleted) {
            FStartupCheck = TStartupCheck::Completed;
        } else if (skipped()) {
            // The player would rather work on what is stored: the download goes on, with its progress in the
            // status line, and its days are loaded when it ends.
            FStartupCheck = TStartupCheck::Skipped;
            BeginBackgroundDownload();
            SetStatus(QStringLiteral("Bỏ qua chờ cập nhật; RODA tiếp tục tải trong nền"));
            Pump();
        } else {
            // The task stops between days; what it already queued is still written. Its completion, if it
            // comes, is handled in a later pump and does not reload the store.
            FStartupCheck = TStartupCheck::TimedOut;
            FDAVARurezav->CancelUpdate();
            SetStatus(QStringLiteral("Cập nhật RODA bị timeout"));
            Pump();
        }
    } catch (const std::exception& e) {
        FStartupCheck = TStartupCheck::Error;
        SetStatus(QStringLiteral("Lỗi cập nhật RODA: ") + ToQString(e.what()));
        Pump();
    } catch (...) {
        FStartupCheck = TStartupCheck::Error;
        SetStatus(QStringLiteral("Lỗi cập nhật RODA: Lỗi không xác định"));
        Pump();
    }
}

void TThongKeController::EnsureUpdater()
{
    if (!FDispatcher) {
        FDispatcher = std::make_shared<TQtDispatcher>();
    }
    if (FDAVARurezav) {
        return;
    }
    TUpdaterEnvironment environment;
    environment.Directory = FOptions.DataDir;
    environment.Clock = FOptions.UpdaterClock;
    environment.CancelWait = FOptions.UpdateCancelWait;
    // Without RODA.db the connection is null; the check runs all the same and finds nothing it could store.
    FDAVARurezav = std::make_unique<TKQXSAutoUpdater>(FConnection, FDispatcher, std::move(environment));
    FDAVARurezav->SetOnComplete([this](bool ASuccess, int32_t AProcessedCount, const std::string& AMessage) {
        HandleUpdateComplete(ASuccess, AProcessedCount, AMessage);
    });
}

// ---------------------------------------------------------------------------------------------------------------
// Downloads in the background

QString TThongKeController::DownloadLastLine(int32_t stored, int32_t total, bool stopped, int32_t owed,
                                             TDateValue oldestOwed)
{
    QString line = QStringLiteral("Đã tải %1/%2 ngày").arg(stored).arg(total);
    if (owed > 0) {
        line += QStringLiteral(" — còn thiếu %1 ngày quay, cũ nhất %2 (xem DAVARurezav.log)")
                    .arg(ToQString(FormatGrouped(owed)), ToQString(FormatDateDMY(oldestOwed)));
    } else if (owed < 0 && stored < total) {
        line += QStringLiteral(" — %1 ngày chưa có (xem DAVARurezav.log)").arg(total - stored);
    }
    if (stopped) {
        line += QStringLiteral("; đã dừng");
    }
    return line;
}

void TThongKeController::BeginBackgroundDownload()
{
    FDownloadRunning = true;
    FStopRequested = false;
    FDownloadTotal = 0;
    FDAVARurezav->SetOnProgress([this](TDateValue, int32_t AProcessed, int32_t ATotal, const std::string&) {
        HandleDownloadProgress(AProcessed, ATotal);
    });
    if (FHooks.DownloadRunning) {
        FHooks.DownloadRunning(true);
    }
}

void TThongKeController::HandleDownloadProgress(int32_t AProcessed, int32_t ATotal)
{
    if (!FDownloadRunning || FStopRequested) {
        return;
    }
    FDownloadTotal = std::max(FDownloadTotal, ATotal);
    SetStatus(QStringLiteral("Đang tải: %1/%2 ngày").arg(AProcessed).arg(ATotal));
}

void TThongKeController::StartDownloadAfterStartup()
{
    if (!FConnection || FShutDown) {
        return;
    }
    switch (FStartupCheck) {
    case TStartupCheck::Completed: {
        const TUpdateReport report = FDAVARurezav ? FDAVARurezav->LastReport() : TUpdateReport{};
        if (report.NoNetwork && !report.NotDone.empty()) {
            // Trying again now would find no network either; the load's line alone would hide that days are
            // missing.
            SetStatus(QStringLiteral("Không có mạng: %1 ngày RODA chưa tải (bấm \"Cập Nhật\" khi có mạng)")
                          .arg(report.NotDone.size()));
        } else if (!report.Failed.empty()) {
            StartDownload();
        }
        break;
    }
    case TStartupCheck::TimedOut:
        // The cancelled check must have delivered its completion before another update is accepted.
        if (FDAVARurezav && FDAVARurezav->IsUpdateRunning()) {
            FDownloadAfterCancel = true;
        } else {
            StartDownload();
        }
        break;
    case TStartupCheck::Skipped: // its download goes on in the background already
    case TStartupCheck::Error:   // starting again would meet the same error
    case TStartupCheck::NotRun:
        break;
    }
}

void TThongKeController::StartDownload()
{
    if (FShutDown || FDownloadRunning) {
        return;
    }
    try {
        EnsureUpdater();
        if (FDAVARurezav->IsUpdateRunning()) {
            return;
        }
        BeginBackgroundDownload();
        SetStatus(QStringLiteral("Đang tải các ngày RODA còn thiếu..."));
        // Completes before returning when nothing is missing; otherwise in the background, delivered by the
        // event loop.
        FDAVARurezav->UpdateMissingDates();
    } catch (const std::exception& e) {
        FDownloadRunning = false;
        if (FHooks.DownloadRunning) {
            FHooks.DownloadRunning(false);
        }
        SetStatus(QStringLiteral("Lỗi cập nhật RODA: ") + ToQString(e.what()));
    }
}

void TThongKeController::StopDownload()
{
    if (!FDownloadRunning || !FDAVARurezav) {
        return;
    }
    FStopRequested = true;
    SetStatus(QStringLiteral("Đang dừng tải..."));
    // A running task hands its completion to this thread and waits for it, while the cancel below waits for the
    // task: with the dispatcher shut down, the task never waits on this thread, so the cancel returns as soon as
    // the days in flight end. The updater and its dispatcher are made again for the next download.
    FDispatcher->Shutdown();
    FDAVARurezav->CancelUpdate();
    const std::shared_future<void> task = FDAVARurezav->LastTask();
    const bool ended = !task.valid() || task.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
    const TUpdateReport report = ended ? FDAVARurezav->LastReport() : TUpdateReport{};
    FDAVARurezav.reset();
    FDispatcher.reset();
    FDownloadRunning = false;
    FStopRequested = false;
    if (FHooks.DownloadRunning) {
        FHooks.DownloadRunning(false);
    }
    const int32_t total = std::max(FDownloadTotal, report.Sought);
    QString line = DownloadLastLine(report.Stored, total, true, report.Owed, report.OldestOwed);
    if (!ended) {
        line = QStringLiteral("Đã dừng tải; các ngày đang tải dở sẽ được ghi khi xong");
    }
    SetStatus(line);
    ReloadAfterDownload(line);
}

void TThongKeController::HandleUpdateComplete(bool ASuccess, int32_t AProcessedCount, const std::string& AMessage)
{
    FUpdateCompleted = true;
    if (FLoaded || FDownloadRunning) {
        FUnloadedDays += std::max(AProcessedCount, 0);
    }
    if (FDownloadRunning) {
        FDownloadRunning = false;
        const TUpdateReport report = FDAVARurezav ? FDAVARurezav->LastReport() : TUpdateReport{};
        const int32_t total = std::max(FDownloadTotal, report.Sought);
        QString line;
        if ((total == 0 || !report.Error.empty()) && !ASuccess) {
            // Nothing could be asked for, or the download could not go on (a thread refused): the reason first.
            line = QStringLiteral("Lỗi cập nhật: ") + ToQString(AMessage) + QStringLiteral(" (xem DAVARurezav.log)");
        } else if (total == 0) {
            line = QStringLiteral("Dữ liệu RODA đã sẵn sàng");
        } else if (report.NoNetwork && AProcessedCount <= 0) {
            // As the start-up says it: the days are missing because no website answered, not because they failed.
            line = QStringLiteral("Không có mạng: %1 ngày RODA chưa tải (bấm \"Cập Nhật\" khi có mạng)").arg(total);
        } else {
            line = DownloadLastLine(std::max(AProcessedCount, 0), total, false, report.Owed, report.OldestOwed);
        }
        FDAVARurezav->SetOnProgress({});
        if (FHooks.DownloadRunning) {
            FHooks.DownloadRunning(false);
        }
        SetStatus(line);
        if (FUnloadedDays > 0) {
            // Reloaded once the delivery has returned, so the update task is not kept waiting through the load.
            QTimer::singleShot(0, FContext.get(), [this, line] { ReloadAfterDownload(line); });
        }
        return;
    }

    if (!ASuccess) {
        SetStatus(QStringLiteral("Lỗi cập nhật: ") + ToQString(AMessage) + QStringLiteral(" (xem DAVARurezav.log)"));
    } else {
        // The completion counts the days committed to RODA; the report lists the days that failed.
        const TUpdateReport report = FDAVARurezav ? FDAVARurezav->LastReport() : TUpdateReport{};
        const auto failed = static_cast<int>(report.Failed.size());
        if (AProcessedCount <= 0 && failed == 0) {
            SetStatus(QStringLiteral("Dữ liệu RODA đã sẵn sàng"));
        } else {
            QString text = QStringLiteral("Đã cập nhật %1 ngày RODA mới").arg(AProcessedCount);
            if (failed > 0) {
                text += QStringLiteral(" (%1 ngày lỗi, xem DAVARurezav.log)").arg(failed);
            }
            SetStatus(text);
        }
    }
    if (FDownloadAfterCancel) {
        FDownloadAfterCancel = false;
        // Started once this delivery has returned and the cancelled task has let go.
        QTimer::singleShot(0, FContext.get(), [this] { StartDownload(); });
    }
    Pump();
}

void TThongKeController::ReloadAfterDownload(const QString& lastLine)
{
    if (!FMemoryManager || FShutDown) {
        return;
    }
    FUnloadedDays = 0;
    FMemoryManager->LoadFromDatabase();
    if (FHooks.StoreReloaded) {
        FHooks.StoreReloaded();
    }
    SetStatus(lastLine);
}

// ---------------------------------------------------------------------------------------------------------------
// Shutdown

void TThongKeController::Shutdown()
{
    if (FShutDown) {
        return;
    }
    FShutDown = true;
    FContext.reset(); // drops the deferred calls
    // Background work that writes through the connection stops before the store and the connection go. The
    // dispatcher goes first: a task blocked in a delivery is let go (so the cancel below is not kept waiting for
    // a pump that will never come), and nothing it reports later reaches the window. The orchestrator's
    // destructor cancels the running update, waits for it within the cancel wait, writes DAVARurezav.ini and
    // flushes its writer; a task that outlives that wait keeps what it uses alive by itself.
    if (FDispatcher) {
        FDispatcher->Shutdown();
    }
    FDAVARurezav.reset();
    FMemoryManager.reset();
    if (FConnection && FConnection->IsOpen()) {
        FConnection->Close();
    }
    FConnection.reset();
}

} // namespace morvanel

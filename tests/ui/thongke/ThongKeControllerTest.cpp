// The main window's start-up and download controller, run without a window.

#include "ui/thongke/ThongKeController.h"
#include "tests/TestSupport.h"
#include "ui/common/MessageBox.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace morvanel::test {
namespace {

// Fixture for the controller tests: message boxes land in Messages, and each test fills Statuses
// and Running through the hooks it sets.
class ThongKeControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMessagePresenter([this](const QString& text) { Messages.append(text); });
    }
    // Clears the presenter so the lambda holding this fixture is not called after the test ends.
    void TearDown() override { SetMessagePresenter({}); }

    // An empty temporary data directory, so start-up finds no RODA.db.
    TTempDir Dir;
    QStringList Messages;
    QStringList Statuses;
    // One entry per DownloadRunning hook call, in order; empty means the hook never fired.
    std::vector<bool> Running;
};

TEST_F(ThongKeControllerTest, StartUpWithoutRodaDbEndsAsAFailedLoadAndDownloadsNothing)
{
    TThongKeOptions options;
    options.DataDir = Dir.Path();
    options.UpdateCheck = false;
    TThongKeHooks hooks;
    hooks.Status = [this](const QString& text) { Statuses.append(text); };
    hooks.DownloadRunning = [this](bool running) { Running.push_back(running); };
    TThongKeController controller(options, hooks);

    // The download is asked for only after the failed start-up; the checks below expect it not to
    // start.
    controller.RunStartup();
    controller.StartDownloadAfterStartup();

    EXPECT_EQ(Messages, QStringList{"Không tìm thấy file RODA.db"});
    EXPECT_EQ(controller.StatusText(), "Load thất bại");
    EXPECT_EQ(Statuses.first(), "Bắt đầu khởi tạo...");
    EXPECT_EQ(controller.StartupCheck(), TStartupCheck::NotRun);
    // After a failed load the memory manager still exists, but no database connection was opened.
    EXPECT_NE(controller.MemoryManager(), nullptr);
    EXPECT_EQ(controller.Connection(), nullptr);
    EXPECT_TRUE(Running.empty());
    EXPECT_FALSE(controller.DownloadRunning());

    // Shutdown drops the memory manager; a later StartDownload must neither start nor call the
    // hook.
    controller.Shutdown();
    EXPECT_EQ(controller.MemoryManager(), nullptr);
    controller.StartDownload(); // after shutdown: nothing starts, nothing is reported
    EXPECT_TRUE(Running.empty());
}

TEST_F(ThongKeControllerTest, DownloadLastLineSaysWhatIsStillMissing)
{
    const TDateValue oldest = EncodeDate(2026, 8, 23);
    struct TCase
    {
        int32_t Stored;
        int32_t Total;
        bool Stopped;
        int32_t Owed; // -1: not known
        QString Expected;
    };
    // Missing days are Total minus Stored (80/114 gives 34). A known Owed count replaces that with
    // the owed count and the oldest date, unless it is 0. Stopped adds "; đã dừng".
    const TCase cases[] = {
        {114, 114, false, -1, "Đã tải 114/114 ngày"},
        {114, 114, false, 0, "Đã tải 114/114 ngày"},
        {80, 114, false, -1, "Đã tải 80/114 ngày — 34 ngày chưa có (xem DAVARurezav.log)"},
        {12, 40, true, -1, "Đã tải 12/40 ngày — 28 ngày chưa có (xem DAVARurezav.log); đã dừng"},
        // What the store still owes, beyond this download's own days too (a limit, an older hole).
        {0, 3, false, 3, "Đã tải 0/3 ngày — còn thiếu 3 ngày quay, cũ nhất 23/08/2026 (xem DAVARurezav.log)"},
        {60, 60, false, 55, "Đã tải 60/60 ngày — còn thiếu 55 ngày quay, cũ nhất 23/08/2026 (xem DAVARurezav.log)"},
        {12, 40, true, 28,
         "Đã tải 12/40 ngày — còn thiếu 28 ngày quay, cũ nhất 23/08/2026 (xem DAVARurezav.log); đã dừng"},
    };
    for (const TCase& c : cases) {
        // Tags any failure with the expected line, so the failing case is named.
        SCOPED_TRACE(c.Expected.toStdString());
        EXPECT_EQ(TThongKeController::DownloadLastLine(c.Stored, c.Total, c.Stopped, c.Owed, oldest), c.Expected);
    }
    EXPECT_EQ(TThongKeController::OwedText(2, oldest), " — thiếu 2 ngày quay, cũ nhất 23/08/2026");
    // A zero owed count gives an empty string, whatever the date.
    EXPECT_EQ(TThongKeController::OwedText(0, 0), "");
}

} // namespace
} // namespace morvanel::test

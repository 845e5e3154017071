// "Xuất CSV" of the back-test window, through the save-file seam.
#include "tests/ui/common/TanSuatTestSupport.h"

#include "stats/BackTestCsv.h"
#include "stats/Replay.h"
#include "ui/tansuat/TanSuatModels.h"
#include "ui/tansuat/frmTanSuat_u.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <filesystem>

namespace morvanel::test {
namespace {

class TanSuatExportTest : public ::testing::Test
{
protected:
    TanSuatExportTest() : Store(MakeRandomDays(EncodeDate(2024, 1, 1), 60, 3))
    {
        TestApp();
        Window = std::make_unique<TfrmTanSuat>();
        Window->SetMemoryManager(Store.Get());
    }

    void Run()
    {
        Window->DateTimePicker2->setDate(ToQDate(EncodeDate(2024, 2, 29)));
        Window->DateTimePicker1->setDate(ToQDate(EncodeDate(2024, 2, 1)));
        QTest::mouseClick(Window->btnTestNguoc, Qt::LeftButton);
        ASSERT_EQ(Window->DBGrid1->model()->rowCount(), 29); // the back-test's rows or a replay's
        Seams.Messages.clear();
    }

    static QByteArray ReadAll(const std::filesystem::path& path)
    {
        QFile file(QString::fromStdString(path.string()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void Export() { QTest::mouseClick(Window->btnXuatCSV, Qt::LeftButton); }

    TTestStore Store;
    TSeamRecorder Seams;
    TTempDir Out;
    std::unique_ptr<TfrmTanSuat> Window;
};

TEST_F(TanSuatExportTest, SavesTheShownRowsToTheChosenFile)
{
    Run();
    const std::filesystem::path target = Out / "ket qua.csv";
    Seams.SaveAnswer = QString::fromStdString(target.string());
    Export();

    ASSERT_EQ(Seams.SuggestedPaths.size(), 1);
    EXPECT_TRUE(Seams.SuggestedPaths[0].endsWith(QStringLiteral("TestNguoc_20240201_20240229.csv")));
    const std::string expected = BackTestRowsToCsv(Window->ResultTable()->Rows(), "Dàn Loại");
    EXPECT_EQ(ReadAll(target).toStdString(), expected);
    ASSERT_EQ(Seams.Messages.size(), 1);
    EXPECT_TRUE(Seams.Messages[0].startsWith(QStringLiteral("Đã xuất 29 dòng"))) << Seams.Messages[0].toStdString();

    // A second export over the same file replaces it whole.
    std::filesystem::resize_file(target, 3);
    Export();
    EXPECT_EQ(ReadAll(target).toStdString(), expected);
}

// A replay's rows are saved with the replay's columns, in a file named for its bet and strategy.
TEST_F(TanSuatExportTest, SavesAReplaysRowsAsItsCsv)
{
    Window->cboKieuChoi->setCurrentIndex(Window->cboKieuChoi->findData(static_cast<int>(TBetKind::Lo)));
    Window->cboChienLuoc->setCurrentIndex(Window->cboChienLuoc->findData(static_cast<int>(TStrategyKind::Gan)));
    Window->cboKhung->setCurrentIndex(1);
    Run();
    ASSERT_TRUE(Window->ShowsReplay());
    const std::filesystem::path target = Out / "lo gan.csv";
    Seams.SaveAnswer = QString::fromStdString(target.string());
    Export();
    ASSERT_EQ(Seams.SuggestedPaths.size(), 1);
    EXPECT_TRUE(Seams.SuggestedPaths[0].endsWith(QStringLiteral("TestNguoc_lo_gan_20240201_20240229.csv")))
        << Seams.SuggestedPaths[0].toStdString();
    const std::string expected = ReplayRowsToCsv(Window->ReplayTable()->Result());
    EXPECT_NE(expected.find("Khung"), std::string::npos); // frames of two days
    EXPECT_EQ(ReadAll(target).toStdString(), expected);
    ASSERT_EQ(Seams.Messages.size(), 1);
    EXPECT_TRUE(Seams.Messages[0].startsWith(QStringLiteral("Đã xuất 29 dòng"))) << Seams.Messages[0].toStdString();
}

TEST_F(TanSuatExportTest, CancelNoRowsAndWriteErrorsLeaveNoFile)
{
    // No rows yet: nothing to save, no dialog.
    Export();
    EXPECT_EQ(Seams.Messages, QStringList{QStringLiteral("Chưa có kết quả Test Ngược để xuất CSV!")});
    EXPECT_TRUE(Seams.SuggestedPaths.isEmpty());

    Run();
    // Cancelled dialog: nothing written, nothing said.
    Seams.SaveAnswer.clear();
    Export();
    EXPECT_TRUE(Seams.Messages.isEmpty());
    EXPECT_TRUE(std::filesystem::is_empty(Out.Path()));

    // A folder that does not exist: the error names the file, and nothing is left behind.
    const std::filesystem::path target = Out / "missing" / "x.csv";
    Seams.SaveAnswer = QString::fromStdString(target.string());
    Export();
    ASSERT_EQ(Seams.Messages.size(), 1);
    EXPECT_TRUE(Seams.Messages[0].startsWith(QStringLiteral("Lỗi ghi file CSV ")));
    EXPECT_TRUE(Seams.Messages[0].contains(QStringLiteral("x.csv")));
    EXPECT_FALSE(std::filesystem::exists(target));
}

} // namespace
} // namespace morvanel::test

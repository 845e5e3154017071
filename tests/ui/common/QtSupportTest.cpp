// The date fields of both windows take and give date values by one rule; the program's own dialogs and texts are
// Vietnamese.
#include "tests/ui/thongke/ThongKeSupport.h"

#include "ui/common/FileDialog.h"
#include "ui/common/QtSupport.h"
#include "ui/tansuat/frmTanSuat_u.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFileDialog>
#include <QTimer>

#include <limits>

namespace morvanel::test {
namespace {

// A value that is no day a stored date can have (0, a time on day 0, a day outside the years 1..9999, not a
// number) leaves every date field of both windows on the day it showed, and that day reads back unchanged; a
// time of day is dropped. A Qt date outside those years reads as no date.
TEST_F(ThongKeWindowTest, DateFieldsOfBothWindowsTakeNoDayAndOutOfRangeYearsAlike)
{
    MakeDatabase(Dir.Path(), {});
    TfrmThongKe& main = Open();
    TfrmTanSuat backTest;

    const TDateValue shown = EncodeDate(2024, 6, 10);
    struct TCase
    {
        const char* Name;
        TDateValue Value;
        TDateValue Expected; // the value read back from the field
        QString Text;        // what the field shows
    };
    const std::vector<TCase> cases = {
        {"0, no date", 0, shown, "10/06/2024"},
        {"a time on day 0", 0.75, shown, "10/06/2024"},
        {"the day before 01/01/0001", EncodeDate(1, 1, 1) - 1, shown, "10/06/2024"},
        {"the day after 31/12/9999", EncodeDate(9999, 12, 31) + 1, shown, "10/06/2024"},
        {"far beyond any year", 1e15, shown, "10/06/2024"},
        {"far before any year", -1e15, shown, "10/06/2024"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), shown, "10/06/2024"},
        {"infinity", std::numeric_limits<double>::infinity(), shown, "10/06/2024"},
        {"a day with a time", EncodeDate(2024, 6, 12) + 0.75, EncodeDate(2024, 6, 12), "12/06/2024"},
    };
    for (QDateEdit* field : {main.dtpNgayTK, backTest.DateTimePicker1, backTest.DateTimePicker2}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(field->objectName().toStdString() + ": " + c.Name);
            field->setDate(ToQDate(shown));
            field->setDate(ToQDate(c.Value));
            EXPECT_EQ(FromQDate(field->date()), c.Expected);
            EXPECT_EQ(field->text(), c.Text);
        }
    }

    for (const QDate& date : {QDate(), QDate(-1, 12, 31), QDate(10000, 1, 1)}) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(FromQDate(date), 0);
    }
}

} // namespace
} // namespace morvanel::test

namespace morvanel::test {
namespace {

TEST(QtSupportVietnamese, NumberFieldsTakeEitherDecimalMarkAndRefuseTheRest)
{
    struct TCase
    {
        const char* Typed;
        std::optional<double> Expected;
    };
    const TCase cases[] = {
        {"0,7", 0.7},
        {"0.7", 0.7},
        {" 12 ", 12.0},
        {",5", 0.5},
        {"-1,25", -1.25},
        {"", std::nullopt},
        {"1.000.000", std::nullopt},
        {"0,7,1", std::nullopt},
        {"abc", std::nullopt},
        {"1e3", std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        EXPECT_EQ(ParseDecimalField(QString::fromUtf8(c.Typed)), c.Expected);
    }
}

TEST(QtSupportVietnamese, QtOwnTextsAndTheCalendarSpeakVietnamese)
{
    EXPECT_EQ(VietnameseQtText("QPlatformTheme", "OK"), "Đồng ý");
    EXPECT_EQ(VietnameseQtText("QPlatformTheme", "Cancel"), "Hủy");
    EXPECT_EQ(VietnameseQtText("QFileDialog", "File &name:"), "&Tên tệp:");
    EXPECT_TRUE(VietnameseQtText("QFileDialog", "no such text").isEmpty());

    QDateEdit picker;
    SetUpDatePicker(&picker);
    EXPECT_EQ(picker.calendarWidget()->locale().language(), QLocale::Vietnamese);
    EXPECT_EQ(picker.calendarWidget()->locale().monthName(1), ProgramLocale().monthName(1));
    EXPECT_TRUE(ProgramLocale().monthName(1).contains(QStringLiteral("tháng"), Qt::CaseInsensitive))
        << ProgramLocale().monthName(1).toStdString();
    EXPECT_EQ(LocaleFormatSettings(ProgramLocale()).DecimalSeparator, ",");
}

// The real save and open dialogs, opened by ChooseFile and closed as soon as they show: their labels are
// Vietnamese whatever the system's language, and closing them is a cancel.
TEST(QtSupportVietnamese, SaveAndOpenDialogsAreLabelledInVietnamese)
{
    struct TCase
    {
        TFileDialogMode Mode;
        QFileDialog::AcceptMode Accept;
        QString AcceptText;
    };
    for (const TCase& c : {TCase{TFileDialogMode::Save, QFileDialog::AcceptSave, QStringLiteral("Lưu")},
                           TCase{TFileDialogMode::Open, QFileDialog::AcceptOpen, QStringLiteral("Mở")}}) {
        SCOPED_TRACE(c.AcceptText.toStdString());
        QStringList labels;
        QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            accept = dialog->acceptMode();
            for (const auto label : {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType,
                                     QFileDialog::Accept, QFileDialog::Reject}) {
                labels << dialog->labelText(label);
            }
            dialog->reject();
        });
        TTempDir dir;
        const QString chosen =
            ChooseFile(c.Mode, nullptr, QStringLiteral("Xuất CSV"), QString::fromStdString((dir / "a.csv").string()),
                       QStringLiteral("CSV (*.csv)"));
        EXPECT_TRUE(chosen.isEmpty());
        EXPECT_EQ(accept, c.Accept);
        EXPECT_EQ(labels, QStringList({QStringLiteral("Tìm trong:"), QStringLiteral("Tên tệp:"),
                                       QStringLiteral("Loại tệp:"), c.AcceptText, QStringLiteral("Hủy")}));
    }
}

} // namespace
} // namespace morvanel::test

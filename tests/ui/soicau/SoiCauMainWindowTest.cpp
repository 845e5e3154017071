// The "Soi Cầu" button of the main window: it opens the bridges window on the main window's store and day, and the
// bridges window follows "Chọn Ngày" from then on.
#include "tests/ui/thongke/ThongKeSupport.h"
#include "ui/soicau/SoiCau.h"

#include <QDateEdit>
#include <QPushButton>

namespace morvanel::test {
namespace {

using SoiCauFromMainWindow = ThongKeWindowTest;

TEST_F(SoiCauFromMainWindow, ButtonOpensTheWindowOnTheChosenDay)
{
    MakeDatabase(Dir.Path(), MakeRandomDays(EncodeDate(2024, 3, 1), 20, 4));
    TfrmThongKe& window = Open();
    window.dtpNgayTK->setDate(QDate(2024, 3, 10));
    auto* button = window.findChild<QPushButton*>(QStringLiteral("btnSoiCau"));
    ASSERT_NE(button, nullptr);
    button->click();
    auto* soiCau = window.findChild<TfrmSoiCau*>();
    ASSERT_NE(soiCau, nullptr);
    EXPECT_TRUE(soiCau->isVisible());
    ASSERT_TRUE(soiCau->Live().Ok) << soiCau->Live().Refusal;
    EXPECT_EQ(soiCau->Live().BaseDate, EncodeDate(2024, 3, 9));
    EXPECT_EQ(soiCau->Live().Pairs, 11342);

    window.dtpNgayTK->setDate(QDate(2024, 3, 15));
    EXPECT_EQ(soiCau->Live().BaseDate, EncodeDate(2024, 3, 14));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
} // namespace morvanel::test

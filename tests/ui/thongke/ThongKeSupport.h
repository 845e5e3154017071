#pragma once
// The main window's test fixture: a RODA.db in a temp dir, a fixed today, message boxes and status texts recorded
// instead of shown.

#include "data/TextFormat.h"
#include "tests/TestSupport.h"
#include "ui/common/MessageBox.h"
#include "ui/thongke/frmThongKe_u.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace morvanel::test {

// Lets the event loop run until the condition holds or the time is up; false when the time ran out.
inline bool PumpEventsUntil(const std::function<bool()>& ACondition, std::chrono::milliseconds ATimeout)
{
    const auto deadline = std::chrono::steady_clock::now() + ATimeout;
    while (!ACondition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class ThongKeWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FormatSettings() = TFormatSettings{};
        SetMessagePresenter([this](const QString& text) { Messages.append(text); });
    }

    void TearDown() override
    {
        Window.reset();
        SetMessagePresenter({});
    }

    // Builds the window on the temp dir (running its start-up) and shows it offscreen.
    TfrmThongKe& Open()
    {
        TThongKeOptions options;
        options.DataDir = Dir.Path();
        options.Today = [this] { return TodayValue; };
        options.OnStatus = [this](const QString& text) { Statuses.append(text); };
        // These tests are about the load and the statistics; the download of missing days has its own tests with
        // a loopback server (no test may reach the real result websites).
        options.UpdateCheck = false;
        // A download started by "Cập Nhật" seeks the days up to the test's today, 20:00 (its draw is out).
        options.UpdaterClock = [this] { return TodayValue + 20.0 / 24.0; };
        Window = std::make_unique<TfrmThongKe>(options);
        Window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        return *Window;
    }

    void WriteFile(const std::string& name, const std::string& bytes)
    {
        std::ofstream out(Dir / name, std::ios::binary);
        out << bytes;
    }

    TTempDir Dir;
    TDateValue TodayValue = EncodeDate(2024, 6, 15);
    QStringList Messages;
    QStringList Statuses;
    std::unique_ptr<TfrmThongKe> Window;
};

// The made-up history that the statistics are worked through by hand: six days, only position 7 ever repeats the
// base day's digit. Indexes 0..5 are 2024-03-01..06; their result numbers 27, 58, 03, 99, 40, 61 and their digits
// at position 7: 4, 9, 4, 1, 4, 2. Every other position holds the day's index, so it never matches day 4.
inline std::vector<TKQXSRecord> WorkedExampleDays()
{
    const int results[6] = {27, 58, 3, 99, 40, 61};
    const int position7[6] = {4, 9, 4, 1, 4, 2};
    std::vector<TKQXSRecord> days;
    for (int i = 0; i < 6; ++i) {
        std::vector<int> digits(kDigitCount, i);
        digits[3] = results[i] / 10;
        digits[4] = results[i] % 10;
        digits[6] = position7[i];
        days.push_back(MakeRecordFromDigits(EncodeDate(2024, 3, 1) + i, digits));
    }
    return days;
}

// What a number-set box shows, without the zero-width spaces that let its lines break between numbers.
inline QString SetText(const QPlainTextEdit* box)
{
    return box->toPlainText().remove(QChar(0x200B));
}

// A cell's text without the check mark of a picked row (MarkedCell keeps it).
inline QString MarkedCell(const QTableView* grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

inline QString Cell(const QTableView* grid, int row, int column)
{
    QString text = MarkedCell(grid, row, column);
    return text.startsWith(QStringLiteral("✓ ")) ? text.mid(2) : text;
}

inline QStringList Column(const QTableView* grid, int column)
{
    QStringList out;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        out.append(Cell(grid, row, column));
    }
    return out;
}

} // namespace morvanel::test

// The back-test window's "Xuất CSV": the rows on show, a back-test's or a replay's, saved as CSV.
#include "ui/tansuat/frmTanSuat_u.h"

#include "stats/BackTestCsv.h"
#include "ui/common/CsvExport.h"
#include "ui/common/MessageBox.h"
#include "ui/common/QtSupport.h"
#include "ui/tansuat/TanSuatModels.h"

namespace morvanel {

void TfrmTanSuat::btnXuatCSVClick()
{
    // The export follows the table on show, so a replay is exported even when an older back-test
    // result is still held.
    if (ShowsReplay()) {
        const TReplayResult& replay = FReplayRes->Result();
        if (replay.Rows.empty()) {
            ShowMessage(QStringLiteral("Chưa có kết quả Test Ngược để xuất CSV!"));
            return;
        }
        // Rows run newest first, so the last row gives the first day of the file name and the
        // first row gives its last day, both as yyyyMMdd.
        const QString from = ToQDate(replay.Rows.back().Ngay).toString(QStringLiteral("yyyyMMdd"));
        const QString to = ToQDate(replay.Rows.front().Ngay).toString(QStringLiteral("yyyyMMdd"));
        // The replay's file name also names its bet and strategy, so exports of different replays
        // over the same days do not share a name.
        ExportCsv(
            this,
            QStringLiteral("TestNguoc_%1_%2_%3_%4.csv")
                .arg(ToQString(BetKindName(replay.Bet)), ToQString(StrategyKindName(FReplayRes->Strategy())), from, to),
            ReplayRowsToCsv(replay), replay.Rows.size());
        return;
    }
    const std::vector<TBackTestRow>& rows = FMemTableRes->Rows();
    if (rows.empty()) {
        ShowMessage(QStringLiteral("Chưa có kết quả Test Ngược để xuất CSV!"));
        return;
    }
    const QString from = ToQDate(rows.back().Ngay).toString(QStringLiteral("yyyyMMdd"));
    const QString to = ToQDate(rows.front().Ngay).toString(QStringLiteral("yyyyMMdd"));
    // The rule title, frame and parts flag go into the CSV with the rows; the row count is passed
    // alongside.
    ExportCsv(this, QStringLiteral("TestNguoc_%1_%2.csv").arg(from, to),
              BackTestRowsToCsv(rows, FMemTableRes->RuleTitle().toStdString(), FMemTableRes->Frame(),
                                FMemTableRes->ShowsParts()),
              rows.size());
}

} // namespace morvanel

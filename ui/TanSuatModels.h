#pragma once
// The back-test window's result table: the rows of the last run, newest day first, shown by the grid with the
// columns STT, Ngày, Dàn Loại/Dàn Lấy, RODA, Win/Miss, Tổng Cộng.

#include "stats/BackTestRun.h"

#include <QAbstractTableModel>
#include <QString>

#include <vector>

namespace morvanel {

class TTanSuatResultModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The engine's six columns, then the frame day ("N1".."N3"), which the grid shows only for frames of two or
    // three days, and the part ("Chọn", "Ngoài"), which it shows only for a rule with a chosen origin.
    enum TColumn : int {
        ColSTT = 0,
        ColNgay,
        ColDanLoai,
        ColRODA,
        ColThangThua,
        ColTongCong,
        ColKhung,
        ColPhan,
        ColumnCount
    };
    static_assert(ColKhung == kBackTestColumnCount && ColDanLoai == kBackTestRuleColumn,
                  "the grid shows the engine's columns in the engine's order");

    explicit TTanSuatResultModel(QObject* parent = nullptr);

    // Replaces every row in one model reset, so an attached view redraws once however many rows there are.
    void SetRows(std::vector<TBackTestRow> rows);
    void Clear() { SetRows({}); }
    // The frame of the rows on show (1 until a run in frames).
    void SetFrame(int frame) { FFrame = frame; }
    int Frame() const { return FFrame; }
    // Whether the rows on show are of a rule with a chosen origin (false until such a run).
    void SetShowsParts(bool parts) { FShowsParts = parts; }
    bool ShowsParts() const { return FShowsParts; }
    const std::vector<TBackTestRow>& Rows() const { return FRows; }

    // The third column's title: "Dàn Loại" at first, then what each run sets by its mode.
    void SetRuleTitle(const QString& title);
    QString RuleTitle() const { return FRuleTitle; }

    // The title of a column as the grid shows it.
    QString ColumnTitle(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<TBackTestRow> FRows;
    QString FRuleTitle;
    int FFrame = 1;
    bool FShowsParts = false;
};

} // namespace morvanel

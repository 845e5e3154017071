#pragma once
// The back-test window's result tables: the rows of the last run, newest day first. A run of the ranked rule on the
// đề shows the columns STT, Ngày, Dàn Loại/Dàn Lấy, RODA, Win/Miss, Tổng Cộng; a replay of any other strategy or bet
// shows the replay's own columns.

#include "stats/BackTestRun.h"
#include "stats/Replay.h"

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

class TTanSuatReplayModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The replay's columns (kReplayColumnTitles), then the frame day, which the grid shows only for frames of two or
    // three days. Money and counts in the program's number style.
    enum TColumn : int {
        ColSTT = 0,
        ColNgay,
        ColSoChoi,
        ColVe,
        ColTrung,
        ColLaiLo,
        ColTongCong,
        ColKhung,
        ColumnCount
    };
    static_assert(ColKhung == static_cast<int>(kReplayColumnTitles.size()), "the grid shows the replay's columns");

    explicit TTanSuatReplayModel(QObject* parent = nullptr);

    // Replaces the shown replay, of `strategy`, in one model reset.
    void SetResult(TReplayResult result, TStrategyKind strategy);
    const TReplayResult& Result() const { return FResult; }
    TStrategyKind Strategy() const { return FStrategy; }
    const std::vector<TReplayRow>& Rows() const { return FResult.Rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TReplayResult FResult;
    TStrategyKind FStrategy = TStrategyKind::Rule;
};

} // namespace morvanel

/*
 * Two Qt table models feed the back-test window's grids: one holds back-test rows of the ranked
 * rule, the other a replay result together with its strategy. Each is filled whole by a setter
 * that wraps the swap in beginResetModel/endResetModel, so attached views query counts and cells
 * afresh. Cells are built on demand in data() from the stored rows, with figures right-aligned and
 * text left-aligned. headerData() supplies titles and tooltips for horizontal sections only and
 * leaves vertical ones to the base class. The result model can change its rule column's title
 * without a reset, through a header-changed signal.
 */
#include "ui/tansuat/TanSuatModels.h"

#include "data/DateValue.h"
#include "data/TextFormat.h"
#include "ui/common/QtSupport.h"

namespace morvanel {

// FRuleTitle starts as the exclude-mode title, so the rule column reads that way until a run calls
// SetRuleTitle.
TTanSuatResultModel::TTanSuatResultModel(QObject* parent)
    : QAbstractTableModel(parent), FRuleTitle(ToQString(kRuleTitleExclude))
{
}

void TTanSuatResultModel::SetRows(std::vector<TBackTestRow> rows)
{
    // The reset brackets the move so that views never read FRows between the swap and the
    // notification; endResetModel makes them call rowCount again.
    beginResetModel();
    FRows = std::move(rows);
    endResetModel();
}

void TTanSuatResultModel::SetRuleTitle(const QString& title)
{
    // An unchanged title returns early, so repeated calls with the same mode emit nothing and the
    // header is not repainted.
    if (title == FRuleTitle) {
        return;
    }
    FRuleTitle = title;
    // Only the rule column's header changes, so the signal names that one section instead of
    // resetting the model, and rows and selection stay as they are.
    emit headerDataChanged(Qt::Horizontal, ColDanLoai, ColDanLoai);
}

QString TTanSuatResultModel::ColumnTitle(int column) const
{
    // Any column outside 0..ColumnCount-1, negative ones included, yields an empty string instead
    // of indexing a title table.
    if (column < 0 || column >= ColumnCount) {
        return {};
    }
    // Khung and Phan lie beyond the engine's columns, so their titles come from their own
    // constants and never index the engine's list.
    if (column == ColKhung) {
        return ToQString(kFrameDayTitle);
    }
    if (column == ColPhan) {
        return ToQString(kPartTitle);
    }
    // The engine's list is built for exclude mode, so for the rule column the stored FRuleTitle
    // overrides it. Every other column below ColKhung takes the engine's wording; for example,
    // column 3 (ColRODA) reads entry 3 of that list.
    return column == ColDanLoai ? FRuleTitle
                                : ToQString(BackTestColumnTitles(kRuleTitleExclude)[static_cast<std::size_t>(column)]);
}

int TTanSuatResultModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children, so a view sees exactly FRows.size() rows under
    // the root.
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TTanSuatResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TTanSuatResultModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end give an empty variant. The column is not checked here; unknown columns
    // fall to the default case below.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const TBackTestRow& row = FRows[static_cast<std::size_t>(index.row())];
    // Only the rule column has a cell tooltip, so the full rule text can be read when the display
    // text is cut.
    if (role == Qt::ToolTipRole && index.column() == ColDanLoai) {
        // The column is narrower than a rule text with many picks.
        return ToQString(row.DanLoai);
    }
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ColSTT:
            // STT, ThangThua and TongCong go out as raw numbers, while the date and the texts pass
            // through the formatting helpers.
            return row.STT;
        case ColNgay:
            return ToQString(FormatDateDMY(row.Ngay));
        case ColDanLoai:
            return ToQString(row.DanLoai);
        case ColRODA:
            return ToQString(row.RODA);
        case ColThangThua:
            return row.ThangThua;
        case ColTongCong:
            return row.TongCong;
        case ColKhung:
            return ToQString(FrameDayText(row.FrameDay));
        case ColPhan:
            return ToQString(PartText(row.InChosenPart));
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole) {
        // For example, ColThangThua gives AlignVCenter | AlignRight, while ColRODA gives
        // AlignVCenter | AlignLeft.
        const bool number = index.column() == ColSTT || index.column() == ColThangThua || index.column() == ColTongCong;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    return {};
}

QVariant TTanSuatResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) {
        // Vertical headers are left to the base class's default.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) {
        // Titles come from ColumnTitle, so the header always shows the current rule title.
        return ColumnTitle(section);
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::AlignCenter);
    }
    if (role == Qt::ToolTipRole) {
        // Tooltips are fixed per section, so the rule column's tooltip covers both modes whatever
        // title is set.
        switch (section) {
        case ColSTT:
            return QStringLiteral("Số thứ tự: 1 là ngày mới nhất");
        case ColNgay:
            return QStringLiteral("Ngày được test");
        case ColDanLoai:
            return QStringLiteral("Các chữ số chọn theo xếp hạng của ngày: Dàn Loại bỏ các số khớp, Dàn Lấy chơi các "
                                  "số khớp");
        case ColRODA:
            return QStringLiteral("RODA: hai số cuối giải đặc biệt của ngày");
        case ColThangThua:
            return QStringLiteral("Lãi/lỗ của ngày: trúng thì được (tỷ lệ trả thưởng − số số chơi), trượt thì mất số "
                                  "số chơi");
        case ColTongCong:
            return QStringLiteral("Tổng lãi/lỗ cộng dồn từ ngày mới nhất đến ngày này");
        case ColKhung:
            return QStringLiteral("Ngày thứ mấy của khung nuôi (N1, N2, N3): các ngày sau chơi lại dàn của N1 đến khi "
                                  "đề về");
        case ColPhan:
            return QStringLiteral("Chọn: ngày thuộc phần Tối Ưu dùng để chọn quy tắc; Ngoài: ngày trước hoặc sau phần "
                                  "đó, những ngày duy nhất cho biết quy tắc chơi ra sao");
        default:
            return {};
        }
    }
    return {};
}

TTanSuatReplayModel::TTanSuatReplayModel(QObject* parent) : QAbstractTableModel(parent) {}

void TTanSuatReplayModel::SetResult(TReplayResult result, TStrategyKind strategy)
{
    // The strategy is stored inside the same reset, so Strategy() always matches the rows on show.
    beginResetModel();
    FResult = std::move(result);
    FStrategy = strategy;
    endResetModel();
}

int TTanSuatReplayModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FResult.Rows.size());
}

int TTanSuatReplayModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TTanSuatReplayModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const TReplayRow& row = FResult.Rows[static_cast<std::size_t>(index.row())];
    // For a played day, the item count goes before the items; for example, three items give "3 số:
    // " followed by the items text. A day not played shows ReplayItemsText's text alone.
    if (role == Qt::ToolTipRole && index.column() == ColSoChoi) {
        // The column is narrower than a day of many numbers.
        return row.Played ? QStringLiteral("%1 số: %2")
                                .arg(static_cast<qsizetype>(row.Items.size()))
                                .arg(ToQString(ReplayItemsText(FResult, row)))
                          : ToQString(ReplayItemsText(FResult, row));
    }
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ColSTT:
            return row.STT;
        case ColNgay:
            return ToQString(FormatDateDMY(row.Ngay));
        case ColSoChoi:
            return ToQString(ReplayItemsText(FResult, row));
        case ColVe:
            return ToQString(row.Came);
        case ColTrung:
            // Wins, Gain and TongCong pass through FormatGrouped, so unlike the result model these
            // cells hold formatted strings rather than numbers.
            return ToQString(FormatGrouped(row.Score.Wins));
        case ColLaiLo:
            return ToQString(FormatGrouped(row.Score.Gain));
        case ColTongCong:
            return ToQString(FormatGrouped(row.TongCong));
        case ColKhung:
            // Only played days show a frame day; other days leave the cell blank.
            return row.Played ? ToQString(FrameDayText(row.FrameDay)) : QString();
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole) {
        const int c = index.column();
        // ColSoChoi and ColVe hold text and are left-aligned; the count and money columns are
        // right-aligned.
        const bool number = c == ColSTT || c == ColTrung || c == ColLaiLo || c == ColTongCong;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    return {};
}

QVariant TTanSuatReplayModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) {
        // The header's static_assert makes kReplayColumnTitles exactly ColKhung long, so sections
        // 0..ColKhung-1 index it in range. Sections past ColKhung get an empty variant.
        if (section == ColKhung) {
            return ToQString(kFrameDayTitle);
        }
        return section >= 0 && section < ColKhung ? ToQString(kReplayColumnTitles[static_cast<std::size_t>(section)])
                                                  : QVariant();
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::AlignCenter);
    }
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case ColSTT:
            return QStringLiteral("Số thứ tự: 1 là ngày mới nhất");
        case ColNgay:
            return QStringLiteral("Ngày được test");
        case ColSoChoi:
            return QStringLiteral("Những gì chiến lược chơi trong ngày, chỉ từ những ngày trước nó; \"không chơi\": "
                                  "file số không có ngày này");
        case ColVe:
            return QStringLiteral("Những số chơi đã về (lô: ×2 là về hai nháy), hoặc đề, 3 càng của ngày");
        case ColTrung:
            return QStringLiteral("Đơn vị trúng: nháy với lô, vé với xiên, lần với đề, đầu, đuôi, 3 càng");
        case ColLaiLo:
            return QStringLiteral("Lãi/lỗ của ngày theo Giá (nghìn đồng): tiền trả thưởng trừ tiền cược");
        case ColTongCong:
            return QStringLiteral("Tổng lãi/lỗ cộng dồn từ ngày mới nhất đến ngày này");
        case ColKhung:
            return QStringLiteral("Ngày thứ mấy của khung nuôi (N1, N2, N3): các ngày sau chơi lại số của N1 đến khi "
                                  "trúng");
        default:
            return {};
        }
    }
    return {};
}

} // namespace morvanel

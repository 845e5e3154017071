/*
 * Shows one day's results sheet and a table of gan counts on two tabs. ShowResult lays each prize
 * line out in a twelve-column QTableWidget, joining cells with spans. The gan tab shows
 * TGanTableModel through a sort proxy that sorts on the raw integer given under Qt::UserRole.
 * ShowGanOf stores the FGanCompute callback and runs it once. Each later change of the weekday
 * combo reruns it with the chosen weekday, and ShowGan feeds the resulting table and title to the
 * model and label. Until ShowGanOf has been called, combo changes do nothing.
 */
#include "ui/KetQuaPanel.h"

#include "stats/LoSeries.h"

#include "ui/QtSupport.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace morvanel {

namespace {

QString TwoDigits(int n)
{
    // Zero-pads to two decimal digits, so 7 becomes "07" and 42 stays "42".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QLabel* MakeTitle(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel { color: #000080; font-weight: bold; }"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Lines of a results sheet (ĐB, G1, G2, G3 in two, G4, G5 in two, G6, G7), and columns enough to share a line
// equally among one, two, three or four prizes.
constexpr int kSheetLines = 10;
// Twelve divides by one, two, three and four, so a prize gets 12, 6, 4 or 3 columns with none left
// over.
constexpr int kGridColumns = 12;

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Gan table

void TGanTableModel::SetTable(const TGanTable& table)
{
    beginResetModel();
    FTable = table;
    endResetModel();
}

int TGanTableModel::rowCount(const QModelIndex& parent) const
{
    // One row per two-digit number, 00 to 99, but only once a table marked Ok is set. Otherwise
    // the view is empty. A valid parent means a child index, and a flat table has none.
    return parent.isValid() || !FTable.Ok ? 0 : 100;
}

int TGanTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColCount;
}

QVariant TGanTableModel::data(const QModelIndex& index, int role) const
{
    // rowCount() is 0 while the table is not Ok, so this check also keeps Loto and Special from
    // being read before any table has been set.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    // Both arrays are read at the same row index; the number column shows the loto side's Number.
    const TGanRow& loto = FTable.Loto[static_cast<std::size_t>(index.row())];
    const TGanRow& special = FTable.Special[static_cast<std::size_t>(index.row())];
    int value = 0;
    switch (index.column()) {
    case ColSo:
        value = loto.Number;
        break;
    case ColSeen:
        value = loto.Seen;
        break;
    case ColGan:
        value = loto.Gan;
        break;
    case ColMaxGan:
        value = loto.MaxGan;
        break;
    case ColSpecialSeen:
        value = special.Seen;
        break;
    case ColSpecialGan:
        value = special.Gan;
        break;
    case ColSpecialMaxGan:
        value = special.MaxGan;
        break;
    default:
        return {};
    }
    // This relies on the special-prize columns coming after all the others in the column
    // numbering.
    const bool special_column = index.column() >= ColSpecialSeen;
    // The number column is never marked, so it never gets the tooltip or the colours.
    const bool marked = index.column() != ColSo && (special_column ? special.Marked : loto.Marked);
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == ColSo ? TwoDigits(value) : QString::number(value);
    // The proxy sorts on this role, so it compares integers. Sorting the display text would order
    // "100" before "12".
    case Qt::UserRole:
        return value;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::BackgroundRole:
        // The longest current gans of each table stand out; the rest alternate as usual.
        return marked && (index.column() == ColGan || index.column() == ColSpecialGan)
                   ? QVariant(QBrush(QColor(255, 214, 214)))
                   : QVariant();
    case Qt::ForegroundRole:
        return marked && (index.column() == ColGan || index.column() == ColSpecialGan)
                   ? QVariant(QBrush(QColor(0xB0, 0, 0)))
                   : QVariant();
    case Qt::ToolTipRole:
        // The tooltip appears on every marked cell, including the Seen and Max columns, while the
        // colours above go only on the two Gan columns.
        return marked ? QStringLiteral("Gan dài nhất hiện tại") : QVariant();
    default:
        return {};
    }
}

QVariant TGanTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // Two lines, so that seven columns fit the panel: what is counted over what.
    static const QString titles[ColCount] = {
        QStringLiteral("Số"),      QStringLiteral("Lô\nLần"), QStringLiteral("Lô\nGan"), QStringLiteral("Lô\nMax"),
        QStringLiteral("ĐB\nLần"), QStringLiteral("ĐB\nGan"), QStringLiteral("ĐB\nMax")};
    // Sections outside 0..ColCount-1 get no title rather than reading past the array.
    return section >= 0 && section < ColCount ? QVariant(titles[section]) : QVariant();
}

// ---------------------------------------------------------------------------------------------------------------
// Panel

TKetQuaPanel::TKetQuaPanel(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("tabKetQuaNgay"));

    auto* resultPage = new QWidget(this);
    auto* resultBox = new QVBoxLayout(resultPage);
    resultBox->setContentsMargins(2, 2, 2, 2);
    resultBox->setSpacing(2);
    lblNgayKQ = MakeTitle(resultPage, "lblNgayKQ");
    // The ten rows given here are only the starting shape. ShowResult drops them and inserts one
    // row per sheet line it lays out.
    grKetQua = new QTableWidget(kSheetLines, kGridColumns, resultPage);
    grKetQua->setObjectName(QStringLiteral("grKetQua"));
    grKetQua->horizontalHeader()->hide();
    grKetQua->horizontalHeader()->setMinimumSectionSize(1);
    // Stretching in both directions with no scroll bars makes the sheet fill the tab; a minimum
    // section size of 1 lets it shrink with the window.
    grKetQua->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grKetQua->verticalHeader()->setMinimumSectionSize(1);
    grKetQua->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grKetQua->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grKetQua->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grKetQua->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grKetQua->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grKetQua->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grKetQua->setFocusPolicy(Qt::NoFocus);
    lblLoto = new QLabel(resultPage);
    lblLoto->setObjectName(QStringLiteral("lblLoto"));
    lblLoto->setWordWrap(true);
    lblLoto->setTextInteractionFlags(Qt::TextSelectableByMouse);
    resultBox->addWidget(lblNgayKQ);
    resultBox->addWidget(grKetQua, 1);
    resultBox->addWidget(lblLoto);
    addTab(resultPage, QStringLiteral("Kết Quả Ngày"));

    auto* ganPage = new QWidget(this);
    auto* ganBox = new QVBoxLayout(ganPage);
    ganBox->setContentsMargins(2, 2, 2, 2);
    ganBox->setSpacing(2);
    lblGan = MakeTitle(ganPage, "lblGan");
    FGanModel = new TGanTableModel(this);
    FGanSorter = new QSortFilterProxyModel(this);
    FGanSorter->setSourceModel(FGanModel);
    // Sorting by UserRole orders columns numerically rather than as text.
    FGanSorter->setSortRole(Qt::UserRole);
    grGan = new QTableView(ganPage);
    grGan->setObjectName(QStringLiteral("grGan"));
    grGan->setModel(FGanSorter);
    grGan->setSortingEnabled(true);
    // The opening order puts the longest current loto gan first.
    grGan->sortByColumn(TGanTableModel::ColGan, Qt::DescendingOrder);
    grGan->setSelectionBehavior(QAbstractItemView::SelectRows);
    grGan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grGan->setAlternatingRowColors(true);
    grGan->verticalHeader()->hide();
    grGan->verticalHeader()->setDefaultSectionSize(22);
    grGan->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grGan->horizontalHeader()->setMinimumSectionSize(20);
    cboThuGan = new QComboBox(ganPage);
    cboThuGan->setObjectName(QStringLiteral("cboThuGan"));
    // The list order differs from the numeric order: 0 comes first, then 2 to 7, then 1. The first
    // item, 0, is the current one when ShowGanOf first runs.
    for (const int weekday : {0, 2, 3, 4, 5, 6, 7, 1}) { // item data: the weekday as the engine counts it
        cboThuGan->addItem(ToQString(WeekdayName(weekday)), weekday);
    }
    // Connected only after the items are added, so the index change caused by the first addItem
    // does not fire this handler.
    connect(cboThuGan, &QComboBox::currentIndexChanged, this, [this] {
        if (FGanCompute) {
            const auto [table, title] = FGanCompute(cboThuGan->currentData().toInt());
            ShowGan(table, title);
        }
    });
    auto* ganTop = new QHBoxLayout;
    ganTop->addWidget(lblGan, 1);
    ganTop->addWidget(cboThuGan);
    ganBox->addLayout(ganTop);
    ganBox->addWidget(grGan, 1);
    addTab(ganPage, QStringLiteral("Lô Gan / Tần Suất"));

    // The panel starts with an empty sheet and a gan title saying nothing has been computed yet.
    ShowNoResult(QStringLiteral("Chưa thống kê: bấm \"Thống Kê\" để xem kết quả ngày cơ sở"));
    lblGan->setText(QStringLiteral("Chưa thống kê"));
}

void TKetQuaPanel::ShowResult(const TFullResult& result)
{
    lblNgayKQ->setText(ToQString(result.Title));
    grKetQua->clearSpans();
    grKetQua->clearContents();
    // Rows from the previous day are removed, so the row count follows result.Lines rather than
    // kSheetLines.
    grKetQua->setRowCount(0);
    QStringList labels;
    int row = 0;
    for (const TPrizeLine& line : result.Lines) {
        // Six prizes of a rank take two lines of three, as printed sheets do; each prize spans an equal share of
        // the line's twelve columns.
        const int count = static_cast<int>(line.Numbers.size());
        // More than four prizes take two lines. For example, 6 prizes give lines = 2 and perLine =
        // (6+1)/2 = 3, while 4 prizes give one line of 4.
        const int lines = count > 4 ? 2 : 1;
        const int perLine = (count + lines - 1) / lines;
        for (int l = 0; l < lines; ++l) {
            grKetQua->insertRow(row);
            labels << (l == 0 ? ToQString(line.Label) : QString());
            // With an uneven count the second line is shorter: 5 prizes give perLine 3, then
            // min(3, 5-3) = 2 on the second line.
            const int inLine = std::min(perLine, count - l * perLine);
            // For three prizes on a line, span is 12/3 = 4. A line with no numbers gives inLine 0;
            // max makes the span 12 and the loop below adds nothing, but the row and its label are
            // still inserted.
            const int span = kGridColumns / std::max(inLine, 1);
            for (int k = 0; k < inLine; ++k) {
                auto* item = new QTableWidgetItem(ToQString(line.Numbers[static_cast<std::size_t>(l * perLine + k)]));
                item->setTextAlignment(Qt::AlignCenter);
                if (line.Label == kSpecialPrizeLabel) {
                    QFont f = item->font();
                    f.setBold(true);
                    item->setFont(f);
                    item->setForeground(QBrush(QColor(0xD0, 0, 0)));
                }
                // Each item sits in the first column of its share, and the span covers the rest of
                // the share.
                grKetQua->setItem(row, k * span, item);
                if (span > 1) {
                    grKetQua->setSpan(row, k * span, 1, span);
                }
            }
            ++row;
        }
    }
    // The labels are collected in step with the inserted rows. The second line of a rank has an
    // empty label, so the rank name appears once.
    grKetQua->setVerticalHeaderLabels(labels);
    QStringList endings;
    for (const int n : result.Loto) {
        endings << TwoDigits(n);
    }
    // Two-digit entries never break; lines wrap at the spaces between them.
    lblLoto->setText(QStringLiteral("Lô: ") + endings.join(QStringLiteral(", ")));
}

void TKetQuaPanel::ShowNoResult(const QString& why)
{
    lblNgayKQ->setText(why);
    // The rows from the last result stay in place but are emptied, and the title takes the reason
    // text.
    grKetQua->clearSpans();
    grKetQua->clearContents();
    lblLoto->clear();
}

void TKetQuaPanel::ShowGanOf(TGanCompute compute)
{
    FGanCompute = std::move(compute);
    // The callback runs at once with the currently selected weekday; later combo changes rerun the
    // same callback.
    const auto [table, title] = FGanCompute(cboThuGan->currentData().toInt());
    ShowGan(table, title);
}

void TKetQuaPanel::ShowGan(const TGanTable& table, const QString& title)
{
    // SetTable resets the model, and the sorting proxy re-sorts the new rows by the current sort
    // column.
    FGanModel->SetTable(table);
    lblGan->setText(title);
}

} // namespace morvanel

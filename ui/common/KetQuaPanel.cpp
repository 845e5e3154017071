#include "ui/common/KetQuaPanel.h"

#include "data/KQXSRecord.h"
#include "data/TextFormat.h"
#include "stats/LoSeries.h"
#include "stats/PositionNames.h"

#include "ui/common/QtSupport.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <bitset>

namespace morvanel {

namespace {

QString TwoDigits(int n)
{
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
constexpr int kGridColumns = 12;

// The role under which a prize's cell keeps the position of its first digit (0 or none: not a prize).
constexpr int kFirstPositionRole = Qt::UserRole + 1;

// The colour of a chosen digit: the pick marks' dark green, with white text.
const QColor kChosenBackground(0x1B, 0x6E, 0x20);

// The font a cell is drawn in: the grid's, with what the cell sets of its own (the special prize is bold).
QFont CellFont(const QFont& gridFont, const QModelIndex& index)
{
    const QVariant own = index.data(Qt::FontRole);
    return own.isValid() ? qvariant_cast<QFont>(own).resolve(gridFont) : gridFont;
}

// Where each digit of a prize is drawn: the number centred in its cell, one advance of the font per digit, the
// cell's whole height. Painting and the mouse both use this, so a click lands on the digit that is seen.
std::vector<QRect> DigitRectsIn(const QRect& cell, const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    std::vector<QRect> rects;
    int x = cell.left() + (cell.width() - metrics.horizontalAdvance(text)) / 2;
    for (const QChar c : text) {
        const int width = metrics.horizontalAdvance(c);
        rects.emplace_back(x, cell.top(), width, cell.height());
        x += width;
    }
    return rects;
}

// The box drawn behind a chosen digit: its advance and a pixel more on each side, the font's height and two
// pixels more above and below, centred in the cell.
QRect ChosenMark(const QRect& digit, const QFont& font)
{
    const int height = std::min(digit.height(), QFontMetrics(font).height() + 4);
    return {digit.left() - 1, digit.center().y() - height / 2, digit.width() + 2, height};
}

} // namespace

// Draws each digit of a prize on its own, the chosen ones in the pick colour, and names the digit under the mouse
// in a tooltip. Selection is never drawn: the sheet is for reading and clicking, and a highlight would hide marks.
class TResultSheetDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    std::bitset<kDigitCount + 1> Chosen; // index = position

    // The position under x in a cell drawn in `cell`; 0 where no digit is.
    static int PositionIn(const QRect& cell, const QFont& gridFont, const QModelIndex& index, int x)
    {
        const int first = index.data(kFirstPositionRole).toInt();
        if (first <= 0) {
            return 0;
        }
        const std::vector<QRect> rects = DigitRectsIn(cell, CellFont(gridFont, index), index.data().toString());
        for (std::size_t k = 0; k < rects.size(); ++k) {
            if (x >= rects[k].left() && x <= rects[k].right()) {
                return first + static_cast<int>(k);
            }
        }
        return 0;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int first = index.data(kFirstPositionRole).toInt();
        if (first <= 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const QString text = cell.text;
        cell.text.clear();
        cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QStyle* style = cell.widget != nullptr ? cell.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);

        const QVariant foreground = index.data(Qt::ForegroundRole);
        const QColor textColour =
            foreground.isValid() ? qvariant_cast<QBrush>(foreground).color() : cell.palette.color(QPalette::Text);
        const std::vector<QRect> rects = DigitRectsIn(cell.rect, cell.font, text);
        painter->save();
        painter->setFont(cell.font);
        for (std::size_t k = 0; k < rects.size(); ++k) {
            const int position = first + static_cast<int>(k);
            const bool chosen = position <= kDigitCount && Chosen.test(static_cast<std::size_t>(position));
            if (chosen) {
                painter->fillRect(ChosenMark(rects[k], cell.font), kChosenBackground);
            }
            painter->setPen(chosen ? QColor(Qt::white) : textColour);
            painter->drawText(rects[k], Qt::AlignCenter, text.mid(static_cast<qsizetype>(k), 1));
        }
        painter->restore();
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip) {
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        }
        const int position = PositionIn(option.rect, view->font(), index, event->pos().x());
        if (position <= 0) {
            QToolTip::hideText();
            return true;
        }
        const QString action = Chosen.test(static_cast<std::size_t>(position))
                                   ? QStringLiteral(" — bấm để bỏ khỏi Chọn Vị Trí")
                                   : QStringLiteral(" — bấm để thêm vào Chọn Vị Trí");
        QToolTip::showText(event->globalPos(), ToQString(PositionName(position)) + action, view);
        return true;
    }
};

// ---------------------------------------------------------------------------------------------------------------
// Gan table

void TGanTableModel::SetTable(const TGanTable& table, std::vector<TGanChanceTop> chance)
{
    beginResetModel();
    FTable = table;
    FChance = std::move(chance);
    endResetModel();
}

int TGanTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !FTable.Ok ? 0 : 100;
}

int TGanTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColCount;
}

QVariant TGanTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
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
    const bool special_column = index.column() >= ColSpecialSeen;
    const bool marked = index.column() != ColSo && (special_column ? special.Marked : loto.Marked);
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == ColSo ? TwoDigits(value) : QString::number(value);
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
    case Qt::ToolTipRole: {
        if (!marked) {
            return {};
        }
        QString tip = QStringLiteral("Gan dài nhất hiện tại");
        const bool ganColumn = index.column() == ColGan || index.column() == ColSpecialGan;
        const TGanRows& rows = special_column ? FTable.Special : FTable.Loto;
        const int gan = rows[static_cast<std::size_t>(index.row())].Gan;
        // Its rank among the table's current gans, and what a fair draw gives the gan of that rank.
        const auto rank = static_cast<std::size_t>(
            std::count_if(rows.begin(), rows.end(), [gan](const TGanRow& other) { return other.Gan > gan; }));
        for (const TGanChanceTop& top : FChance) {
            if (ganColumn && top.Special == special_column && top.Column == TGanColumn::Gan &&
                rank < top.Top.Ranks.size()) {
                tip += QStringLiteral(", thứ %1; may rủi gan thứ %1 thường %2 ngày")
                           .arg(rank + 1)
                           .arg(ToQString(RangeText(top.Top.Ranks[rank])));
            }
        }
        return tip;
    }
    default:
        return {};
    }
}

QVariant TGanTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole && FTable.Ok && section > ColSo &&
        section < ColCount) {
        // What each column counts over: the look-back for Lần, the whole history up to the base day for the gans.
        const bool seen = section == ColSeen || section == ColSpecialSeen;
        const QString what = section < ColSpecialSeen ? QStringLiteral("lô") : QStringLiteral("đề");
        if (seen) {
            return QStringLiteral("Số lần về (%1) trong %2 ngày gần nhất").arg(what).arg(FTable.Days);
        }
        return QStringLiteral("%1 (%2) trong toàn bộ %3 ngày đến ngày cơ sở")
            .arg(section == ColGan || section == ColSpecialGan ? QStringLiteral("Gan") : QStringLiteral("Gan Max"),
                 what, ToQString(FormatGrouped(FTable.SeriesDays)));
    }
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // Two lines, so that seven columns fit the panel: what is counted over what.
    static const QString titles[ColCount] = {
        QStringLiteral("Số"),      QStringLiteral("Lô\nLần"), QStringLiteral("Lô\nGan"), QStringLiteral("Lô\nMax"),
        QStringLiteral("ĐB\nLần"), QStringLiteral("ĐB\nGan"), QStringLiteral("ĐB\nMax")};
    return section >= 0 && section < ColCount ? QVariant(titles[section]) : QVariant();
}

// ---------------------------------------------------------------------------------------------------------------
// Panel

TKetQuaPanel::TKetQuaPanel(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("tabKetQuaNgay"));

    pgKetQua = new QWidget(this);
    QWidget* resultPage = pgKetQua;
    auto* resultBox = new QVBoxLayout(resultPage);
    resultBox->setContentsMargins(2, 2, 2, 2);
    resultBox->setSpacing(2);
    lblNgayKQ = MakeTitle(resultPage, "lblNgayKQ");
    grKetQua = new QTableWidget(kSheetLines, kGridColumns, resultPage);
    grKetQua->setObjectName(QStringLiteral("grKetQua"));
    grKetQua->horizontalHeader()->hide();
    grKetQua->horizontalHeader()->setMinimumSectionSize(1);
    grKetQua->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grKetQua->verticalHeader()->setMinimumSectionSize(1);
    grKetQua->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grKetQua->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grKetQua->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grKetQua->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grKetQua->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grKetQua->setSelectionMode(QAbstractItemView::NoSelection);
    grKetQua->setFocusPolicy(Qt::NoFocus);
    FSheetDelegate = new TResultSheetDelegate(grKetQua);
    grKetQua->setItemDelegate(FSheetDelegate);
    grKetQua->viewport()->setMouseTracking(true);
    grKetQua->viewport()->installEventFilter(this);
    lblLoto = new QLabel(resultPage);
    lblLoto->setObjectName(QStringLiteral("lblLoto"));
    lblLoto->setWordWrap(true);
    lblLoto->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblCanhBao = new QLabel(resultPage);
    lblCanhBao->setObjectName(QStringLiteral("lblCanhBao"));
    lblCanhBao->setWordWrap(true);
    lblCanhBao->setStyleSheet(QStringLiteral("QLabel { color: #B34700; font-weight: bold; }"));
    lblCanhBao->hide();
    resultBox->addWidget(lblNgayKQ);
    resultBox->addWidget(lblCanhBao);
    resultBox->addWidget(grKetQua, 1);
    resultBox->addWidget(lblLoto);
    addTab(resultPage, QStringLiteral("Kết Quả Ngày"));

    pgGan = new QWidget(this);
    QWidget* ganPage = pgGan;
    auto* ganBox = new QVBoxLayout(ganPage);
    ganBox->setContentsMargins(2, 2, 2, 2);
    ganBox->setSpacing(2);
    lblGan = MakeTitle(ganPage, "lblGan");
    FGanModel = new TGanTableModel(this);
    FGanSorter = new QSortFilterProxyModel(this);
    FGanSorter->setSourceModel(FGanModel);
    FGanSorter->setSortRole(Qt::UserRole);
    grGan = new QTableView(ganPage);
    grGan->setObjectName(QStringLiteral("grGan"));
    grGan->setModel(FGanSorter);
    grGan->setSortingEnabled(true);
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
    for (const int weekday : {0, 2, 3, 4, 5, 6, 7, 1}) { // item data: the weekday as the engine counts it
        cboThuGan->addItem(ToQString(WeekdayName(weekday)), weekday);
    }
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
    lblGanMayRui = new QLabel(ganPage);
    lblGanMayRui->setObjectName(QStringLiteral("lblGanMayRui"));
    lblGanMayRui->setWordWrap(true);
    lblGanMayRui->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ganBox->addWidget(lblGanMayRui);
    addTab(ganPage, QStringLiteral("Lô Gan / Tần Suất"));

    ShowNoResult(QStringLiteral("Chưa thống kê: bấm \"Thống Kê\" để xem kết quả ngày cơ sở"));
    lblGan->setText(QStringLiteral("Chưa thống kê"));
}

void TKetQuaPanel::ShowBaseDayNote(const QString& note)
{
    lblCanhBao->setText(note);
    lblCanhBao->setVisible(!note.isEmpty());
}

void TKetQuaPanel::ShowResult(const TFullResult& result, const QString& role)
{
    lblNgayKQ->setText(role.isEmpty() ? ToQString(result.Title)
                                      : ToQString(result.Title) + QStringLiteral(" — ") + role);
    grKetQua->clearSpans();
    grKetQua->clearContents();
    grKetQua->setRowCount(0);
    QStringList labels;
    int row = 0;
    int firstPosition = 1; // the prizes come in the positions' order
    for (const TPrizeLine& line : result.Lines) {
        // Six prizes of a rank take two lines of three, as printed sheets do; each prize spans an equal share of
        // the line's twelve columns.
        const int count = static_cast<int>(line.Numbers.size());
        const int lines = count > 4 ? 2 : 1;
        const int perLine = (count + lines - 1) / lines;
        for (int l = 0; l < lines; ++l) {
            grKetQua->insertRow(row);
            labels << (l == 0 ? ToQString(line.Label) : QString());
            const int inLine = std::min(perLine, count - l * perLine);
            const int span = kGridColumns / std::max(inLine, 1);
            for (int k = 0; k < inLine; ++k) {
                const std::string& number = line.Numbers[static_cast<std::size_t>(l * perLine + k)];
                auto* item = new QTableWidgetItem(ToQString(number));
                item->setTextAlignment(Qt::AlignCenter);
                item->setData(kFirstPositionRole, firstPosition);
                firstPosition += static_cast<int>(number.size());
                if (line.Label == kSpecialPrizeLabel) {
                    QFont f = item->font();
                    f.setBold(true);
                    item->setFont(f);
                    item->setForeground(QBrush(QColor(0xD0, 0, 0)));
                }
                grKetQua->setItem(row, k * span, item);
                if (span > 1) {
                    grKetQua->setSpan(row, k * span, 1, span);
                }
            }
            ++row;
        }
    }
    grKetQua->setVerticalHeaderLabels(labels);
    // The lô-tô by đầu, as results sites print it beside the sheet: five lines of two tens digits each, every
    // tens digit with the units that came with it ("4: 0, 9×2").
    QString table = QStringLiteral("<table cellspacing='0' cellpadding='0' width='100%'>");
    for (std::size_t line = 0; line < 5; ++line) {
        table += QStringLiteral("<tr>");
        for (const std::size_t dau : {line, line + 5}) {
            table += QStringLiteral("<td width='50%'><b>%1</b>: %2</td>")
                         .arg(dau)
                         .arg(ToQString(result.LotoByDau[dau]).toHtmlEscaped());
        }
        table += QStringLiteral("</tr>");
    }
    lblLoto->setText(table + QStringLiteral("</table>"));
    QStringList endings;
    for (const int n : result.Loto) {
        endings << TwoDigits(n);
    }
    lblLoto->setToolTip(QStringLiteral("Lô tô theo đầu. Lô: ") + endings.join(QStringLiteral(", ")));
}

void TKetQuaPanel::SetChosenPositions(const std::vector<int>& positions)
{
    FSheetDelegate->Chosen.reset();
    for (const int p : positions) {
        if (p >= 1 && p <= kDigitCount) {
            FSheetDelegate->Chosen.set(static_cast<std::size_t>(p));
        }
    }
    grKetQua->viewport()->update();
}

bool TKetQuaPanel::IsPositionChosen(int position) const
{
    return position >= 1 && position <= kDigitCount && FSheetDelegate->Chosen.test(static_cast<std::size_t>(position));
}

int TKetQuaPanel::PositionAt(QPoint point) const
{
    const QModelIndex index = grKetQua->indexAt(point); // a span answers with its top-left cell
    if (!index.isValid()) {
        return 0;
    }
    return TResultSheetDelegate::PositionIn(grKetQua->visualRect(index), grKetQua->font(), index, point.x());
}

QRect TKetQuaPanel::DigitRect(int position) const
{
    for (int row = 0; row < grKetQua->rowCount(); ++row) {
        for (int column = 0; column < grKetQua->columnCount(); ++column) {
            const QTableWidgetItem* item = grKetQua->item(row, column);
            const int first = item != nullptr ? item->data(kFirstPositionRole).toInt() : 0;
            if (first > 0 && position >= first && position < first + item->text().size()) {
                const QModelIndex index = grKetQua->model()->index(row, column);
                const std::vector<QRect> rects =
                    DigitRectsIn(grKetQua->visualRect(index), CellFont(grKetQua->font(), index), item->text());
                return rects[static_cast<std::size_t>(position - first)];
            }
        }
    }
    return {};
}

bool TKetQuaPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grKetQua->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const int position = mouse->button() == Qt::LeftButton ? PositionAt(mouse->position().toPoint()) : 0;
            if (position > 0) {
                emit PositionClicked(position);
                return true;
            }
        } else if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (PositionAt(mouse->position().toPoint()) > 0) {
                grKetQua->viewport()->setCursor(Qt::PointingHandCursor);
            } else {
                grKetQua->viewport()->unsetCursor();
            }
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

void TKetQuaPanel::ShowNoResult(const QString& why)
{
    lblNgayKQ->setText(why);
    grKetQua->clearSpans();
    grKetQua->clearContents();
    lblLoto->clear();
}

void TKetQuaPanel::ShowGanOf(TGanCompute compute)
{
    FGanCompute = std::move(compute);
    const auto [table, title] = FGanCompute(cboThuGan->currentData().toInt());
    ShowGan(table, title);
}

void TKetQuaPanel::ShowGan(const TGanTable& table, const QString& title)
{
    std::vector<TGanChanceTop> chance = GanChanceTops(table);
    // The panel is narrow: one short line per table, the full lines with their sources in the tooltip.
    QStringList lines;
    for (const bool special : {false, true}) {
        if (const std::string line = GanChanceShortLine(chance, special); !line.empty()) {
            lines << ToQString(line);
        }
    }
    QStringList full;
    for (const TGanChanceTop& top : chance) {
        full << ToQString(top.Line + " " + ChanceTopSourceText(top.Top));
    }
    FGanModel->SetTable(table, std::move(chance));
    lblGan->setText(title);
    // A range breaks at its dash otherwise ("40–" at a line's end, "52" on the next): word joiners keep it whole.
    lblGanMayRui->setText(lines.join(QLatin1Char('\n')).replace(QStringLiteral("–"), QStringLiteral("\u2060–\u2060")));
    lblGanMayRui->setToolTip(full.join(QLatin1Char('\n')));
    lblGanMayRui->setVisible(!lines.isEmpty());
}

} // namespace morvanel

/*
 * Builds the "Tối Ưu" tab's widgets and drives a search through a TBackgroundWork. btnTimClick
 * reads the window's inputs through the TInputsSource and parses the tab's own fields. It then
 * starts RunSearch on a copy of the rows, reporting progress and honouring a cancel flag. The
 * result and the error callbacks both end in Finish, which re-enables the buttons, stores the
 * result and either reports a stop or refusal or fills the QStandardItemModel through ShowRows. A
 * double-click passes the row's rule, with the older part as its origin, to the window through the
 * TRuleSink; AddSearchTab builds both callbacks from the window's controls.
 */
#include "ui/tansuat/TanSuatSearchTab.h"

#include "stats/BackTestRun.h"

#include "data/DateValue.h"
#include "data/TextFormat.h"
#include "stats/Positions.h"
#include "ui/common/MessageBox.h"
#include "ui/common/QtSupport.h"
#include "ui/tansuat/frmTanSuat_u.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace morvanel {

namespace {

// Turns FormatGrouped's text into a QString for cells and the message label.
QString Grouped(long long value)
{
    return ToQString(FormatGrouped(value));
}

// One decimal of the win percentage; for example, 7 wins of 20 tested days format 35.0 and gain a
// "%". Zero tested days show "-", which avoids dividing by zero.
QString Rate(int wins, int tested)
{
    return tested > 0 ? ToQString(FormatFixed(100.0 * wins / tested, 1)) + QStringLiteral("%") : QStringLiteral("-");
}

// Formats the magnitude first and adds the minus sign only if the rounded text is not zero. For
// example, −0.003 rounds to zero and shows unsigned, while −1.234 shows as −1.23 with the
// typographic minus.
QString SignedZ(double z)
{
    const QString text = ToQString(FormatFixed(std::fabs(z), 2));
    return z < 0 && text != ToQString(FormatFixed(0.0, 2)) ? QStringLiteral("−") + text : text;
}

// The order is positional: the titles, the tips and the cells built in ShowRows must all follow
// it.
enum TColumn : int {
    ColCachLay = 0,
    ColSapXep,
    ColCounts,
    ColSoNgay,
    ColOlderTotal,
    ColOlderWin,
    ColNewerTotal,
    ColNewerWin,
    ColNewerZ,
    ColNewerP,
    ColNewerVerdict,
    ColumnCount
};

// Each cell is read-only; figures are right-aligned and text is centred. appendRow hands the
// item's ownership to the model.
QStandardItem* Cell(const QString& text, bool number)
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setTextAlignment(number ? (Qt::AlignRight | Qt::AlignVCenter) : Qt::AlignCenter);
    return item;
}

} // namespace

// The progress callback turns done/total into a percent for the 0..100 bar. For example, 150 of
// 600 steps gives 25; max(1, total) keeps a total of 0 from dividing by zero.
TTanSuatSearchTab::TTanSuatSearchTab(TInputsSource inputs, TRuleSink loadRule, QWidget* parent)
    : QWidget(parent), FInputs(std::move(inputs)), FLoadRule(std::move(loadRule)),
      FSearch([this](int64_t done,
                     int64_t total) { pbTim->setValue(static_cast<int>(done * 100 / std::max<int64_t>(1, total))); },
              [this](TSearchResult result) { Finish(std::move(result)); },
              [this](const QString& what) {
                  // An error becomes a default result whose Refusal names it, so a failure takes
                  // the same Finish path as a refused search.
                  TSearchResult failed;
                  failed.Refusal = "Lỗi tìm quy tắc: " + what.toStdString();
                  Finish(std::move(failed));
              })
{
    setObjectName(QStringLiteral("tabToiUu"));
    edtSoNgay = new QLineEdit(QStringLiteral("30"), this);
    edtSoNgay->setObjectName(QStringLiteral("edtSoNgay"));
    edtSoNgay->setToolTip(QStringLiteral("Một hoặc nhiều số ngày TK, ví dụ 7,14,30,60"));
    // The default uses a decimal comma; ParseDecimalField reads a comma or a point alike.
    edtTyLe = new QLineEdit(QStringLiteral("0,7"), this);
    edtTyLe->setObjectName(QStringLiteral("edtTyLe"));
    edtTyLe->setToolTip(
        QStringLiteral("Phần ngày cũ nhất dùng để chọn quy tắc (0,7 = 70%; nhập 0,7 hay 0.7 đều được)"));
    edtTop = new QLineEdit(QStringLiteral("20"), this);
    edtTop->setObjectName(QStringLiteral("edtTop"));
    for (QLineEdit* edit : {edtSoNgay, edtTyLe, edtTop}) {
        edit->setAlignment(Qt::AlignCenter);
    }
    edtTyLe->setMaximumWidth(50);
    edtTop->setMaximumWidth(40);
    btnTim = new QPushButton(QStringLiteral("Tìm"), this);
    btnTim->setObjectName(QStringLiteral("btnTim"));
    QFont bold = btnTim->font();
    bold.setBold(true);
    btnTim->setFont(bold);
    btnDung = new QPushButton(QStringLiteral("Dừng"), this);
    btnDung->setObjectName(QStringLiteral("btnDung"));
    // Dừng starts disabled. btnTimClick and Finish always flip Tìm and Dừng in opposite
    // directions, so only the one that applies is enabled.
    btnDung->setEnabled(false);
    pbTim = new QProgressBar(this);
    pbTim->setObjectName(QStringLiteral("pbTim"));
    pbTim->setRange(0, 100);
    pbTim->setValue(0);
    lblThongBao = new QLabel(this);
    lblThongBao->setObjectName(QStringLiteral("lblThongBao"));
    lblThongBao->setWordWrap(true);
    lblThongBao->setText(QStringLiteral("Thử mọi quy tắc (Loại/Lấy, Tăng/Giảm, Đầu, Đuôi, Tổng, Chạm 0-10) trên "
                                        "khoảng ngày và vị trí đã chọn; xếp hạng theo phần cũ, kiểm trên phần mới."));

    // The model starts with no rows. Each start empties it, and only ShowRows appends rows.
    FModel = new QStandardItemModel(0, ColumnCount, this);
    // Titles in two lines, so that eleven columns come near the tab's width.
    const QStringList titles = {
        QStringLiteral("Cách\nLấy"),  QStringLiteral("Sắp\nXếp"),      QStringLiteral("Đ-Đ-T-C"),
        QStringLiteral("TK"),         QStringLiteral("Cũ:\nTổng"),     QStringLiteral("Cũ:\nWin"),
        QStringLiteral("Mới:\nTổng"), QStringLiteral("Mới:\nWin"),     QStringLiteral("Mới:\nz"),
        QStringLiteral("Mới:\np"),    QStringLiteral("Mới:\nKết luận")};
    FModel->setHorizontalHeaderLabels(titles);
    // The array is sized by ColumnCount: an extra tip fails to compile, and a missing one stays an
    // empty string.
    const QString tips[ColumnCount] = {
        QStringLiteral("Loại: chơi các số không khớp; Lấy: chơi các số khớp"),
        QStringLiteral("Tăng: chọn chữ số có tỷ lệ thấp nhất; Giảm: cao nhất"),
        QStringLiteral("Số chữ số chọn cho Đầu, Đuôi, Tổng, Chạm"),
        QStringLiteral("Số ngày thống kê (nhìn lại) của quy tắc"),
        QStringLiteral("Tổng Cộng trên phần cũ, phần dùng để chọn quy tắc"),
        QStringLiteral("Tỷ lệ ngày thắng trên phần cũ"),
        QStringLiteral("Tổng Cộng trên phần mới, không dùng để chọn: con số đáng tin"),
        QStringLiteral("Tỷ lệ ngày thắng trên phần mới"),
        QStringLiteral("z: Tổng Cộng phần mới cách kỳ vọng của may rủi bao nhiêu độ lệch chuẩn"),
        QStringLiteral("p: xác suất may rủi cho kết quả lệch ít nhất như vậy; dưới 0,05 mới là khác may rủi"),
        QStringLiteral("Kết luận trên phần mới, như dòng so với ngẫu nhiên của Test Ngược"),
    };
    for (int c = 0; c < ColumnCount; ++c) {
        FModel->setHeaderData(c, Qt::Horizontal, tips[c], Qt::ToolTipRole);
    }
    grKetQua = new QTableView(this);
    grKetQua->setObjectName(QStringLiteral("grKetQua"));
    grKetQua->setModel(FModel);
    grKetQua->setSelectionBehavior(QAbstractItemView::SelectRows);
    grKetQua->setSelectionMode(QAbstractItemView::SingleSelection);
    // With no edit triggers, a double-click loads the row's rule instead of starting an edit.
    grKetQua->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grKetQua->setAlternatingRowColors(true);
    grKetQua->verticalHeader()->setDefaultSectionSize(22);
    grKetQua->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grKetQua->horizontalHeader()->setHighlightSections(false);
    // Every title and figure is read whole: each column is as wide as what it shows, the verdict takes what is
    // left, and a narrow window scrolls sideways rather than cutting them.
    grKetQua->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grKetQua->horizontalHeader()->setStretchLastSection(true);
    grKetQua->setToolTip(QStringLiteral("Nhấp đúp một dòng để nạp quy tắc vào phần Cài Đặt"));

    auto* inputsRow = new QHBoxLayout();
    inputsRow->addWidget(new QLabel(QStringLiteral("Số Ngày TK:"), this));
    inputsRow->addWidget(edtSoNgay, 2);
    inputsRow->addWidget(new QLabel(QStringLiteral("Phần cũ:"), this));
    inputsRow->addWidget(edtTyLe);
    inputsRow->addWidget(new QLabel(QStringLiteral("Top:"), this));
    inputsRow->addWidget(edtTop);
    inputsRow->addWidget(btnTim);
    inputsRow->addWidget(btnDung);
    // The progress beside the buttons that drive it: a line of its own would cost the table rows on a low screen.
    inputsRow->addWidget(pbTim, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addLayout(inputsRow);
    layout->addWidget(lblThongBao);
    layout->addWidget(grKetQua, 1);

    connect(btnTim, &QPushButton::clicked, this, [this] { btnTimClick(); });
    connect(btnDung, &QPushButton::clicked, this, [this] { btnDungClick(); });
    // The index may be in any column; only its row is used.
    connect(grKetQua, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { LoadRow(index.row()); });
}

TTanSuatSearchTab::~TTanSuatSearchTab() = default;

void TTanSuatSearchTab::btnTimClick()
{
    // A second search cannot start while one runs, even if the button's state were out of step.
    if (IsRunning()) {
        return;
    }
    // When Ok is false, the source has already shown why, so the click ends silently.
    const TInputs inputs = FInputs();
    if (!inputs.Ok) {
        return;
    }
    TSearchParams params;
    params.Payout = inputs.Payout;
    params.FromDate = inputs.FromDate;
    params.ToDate = inputs.ToDate;
    try {
        // Both parsers throw on bad text. The message is shown, and the table and the last result
        // stay untouched.
        params.Positions = ParseTestPositions(inputs.PositionsText.toStdString());
        params.LookBacks = ParseLookBackList(edtSoNgay->text().toStdString());
    } catch (const std::exception& e) {
        ShowMessage(ToQString(e.what()));
        return;
    }
    const std::optional<double> split = ParseDecimalField(edtTyLe->text()); // "0,7" and "0.7" alike
    if (!split) {
        ShowMessage(QStringLiteral("Tỷ lệ chia \"%1\" không hợp lệ (lớn hơn 0 và nhỏ hơn 1)").arg(edtTyLe->text()));
        return;
    }
    params.Split = *split;
    bool topOk = false;
    // Spaces around the number are trimmed, and any non-numeric text fails toInt.
    params.Top = edtTop->text().trimmed().toInt(&topOk);
    if (!topOk) {
        ShowMessage(QStringLiteral("Số quy tắc liệt kê \"%1\" không hợp lệ (ít nhất 1)").arg(edtTop->text()));
        return;
    }

    // The old result and rows are dropped before the start, so during the run neither Result() nor
    // the table shows the previous search.
    FResult = TSearchResult{};
    FModel->removeRows(0, FModel->rowCount());
    pbTim->setValue(0);
    lblThongBao->setText(QStringLiteral("Đang tìm..."));
    btnTim->setEnabled(false);
    btnDung->setEnabled(true);
    // The search works on its own copy of the rows (under a megabyte): the window only borrows the store, and the
    // store may go while a search still runs (the main window frees it before its child windows at the end).
    FSearch.Start(
        [rows = std::vector<TKQXSOptimized>(inputs.Rows.begin(), inputs.Rows.end()), params](TWorkControl& control) {
            return RunSearch(
                rows, params,
                [&control](int64_t done, int64_t total) {
                    // RunSearch's progress goes into the control's step counters, and
                    // &control.Cancel lets it see a stop request.
                    control.StepsTotal = total;
                    control.StepsDone = done;
                },
                &control.Cancel);
        });
}

void TTanSuatSearchTab::btnDungClick()
{
    if (IsRunning()) {
        // Cancel only asks the search to stop; the buttons and the bar are reset when Finish
        // receives the Cancelled result.
        FSearch.Cancel();
        lblThongBao->setText(QStringLiteral("Đang dừng..."));
    }
}

void TTanSuatSearchTab::Finish(TSearchResult result)
{
    // The buttons are restored first, whatever the outcome.
    btnTim->setEnabled(true);
    btnDung->setEnabled(false);
    FResult = std::move(result);
    // Cancelled is checked before Ok, so a stop reads as a stop and not as a refusal.
    if (FResult.Cancelled) {
        pbTim->setValue(0);
        lblThongBao->setText(QStringLiteral("Đã dừng: không có kết quả."));
    } else if (!FResult.Ok) {
        pbTim->setValue(0);
        lblThongBao->setText(ToQString(FResult.Refusal));
        // A refusal shows in the label and also in a message box.
        ShowMessage(ToQString(FResult.Refusal));
    } else {
        pbTim->setValue(100);
        ShowRows();
    }
    // SearchEnded is emitted on each of the three paths.
    emit SearchEnded();
}

void TTanSuatSearchTab::ShowRows()
{
    // Eight values fill the summary in one call, with the caution on a second line.
    const TSearchResult& r = FResult;
    lblThongBao->setText(QStringLiteral("Đã thử %1 quy tắc. Phần cũ (chọn): %2 - %3, %4 ngày; phần mới (kiểm): %5 - "
                                        "%6, %7 ngày.\n%8")
                             .arg(Grouped(r.RulesTried), ToQString(FormatDateDMY(r.OlderFrom)),
                                  ToQString(FormatDateDMY(r.OlderTo)), QString::number(r.OlderDays),
                                  ToQString(FormatDateDMY(r.NewerFrom)), ToQString(FormatDateDMY(r.NewerTo)),
                                  QString::number(r.NewerDays), ToQString(r.Caution)));
    // The line of missing days is added only when the result lists some.
    if (!r.MissingDays.empty()) {
        lblThongBao->setText(lblThongBao->text() + QLatin1Char('\n') + ToQString(FormatMissingLine(r.MissingDays)));
    }
    // The cells follow TColumn order. The four counts are joined in index order; for example,
    // Counts {2,3,0,1} shows as "2-3-0-1".
    for (const TSearchRow& row : r.Rows) {
        const auto& c = row.Rule.Counts;
        const QList<QStandardItem*> cells = {
            Cell(ToQString(ModeText(row.Rule.ExcludeMode)), false),
            Cell(ToQString(OrderText(row.Rule.Ascending)), false),
            Cell(QStringLiteral("%1-%2-%3-%4").arg(c[0]).arg(c[1]).arg(c[2]).arg(c[3]), false),
            Cell(QString::number(row.Rule.LookBack), true),
            Cell(Grouped(row.Older.Total), true),
            Cell(Rate(row.Older.Wins, row.Older.Tested), true),
            Cell(Grouped(row.Newer.Total), true),
            Cell(Rate(row.Newer.Wins, row.Newer.Tested), true),
            Cell(SignedZ(row.Newer.Chance.Z), true),
            Cell(ToQString(FormatFixed(row.Newer.Chance.P, 3)), true),
            Cell(ToQString(ChanceVerdict(row.Newer.Chance)), false),
        };
        FModel->appendRow(cells);
    }
}

void TTanSuatSearchTab::LoadRow(int row)
{
    // A row outside the stored result, or a missing sink, does nothing. FResult.Rows and the table
    // rows are set together, so a table row maps to the same result row.
    if (row < 0 || static_cast<std::size_t>(row) >= FResult.Rows.size() || !FLoadRule) {
        return;
    }
    // The origin is the older part's range and the number of rules tried, since the rule was
    // ranked on that part alone.
    TChosenOrigin origin;
    origin.Given = true;
    origin.From = FResult.OlderFrom;
    origin.To = FResult.OlderTo;
    origin.RulesTried = FResult.RulesTried;
    FLoadRule(FResult.Rows[static_cast<std::size_t>(row)].Rule, origin);
    lblThongBao->setText(
        QStringLiteral("Đã nạp quy tắc dòng %1 vào Cài Đặt: bấm Test Ngược để xem từng ngày.").arg(row + 1));
}

TTanSuatSearchTab* AddSearchTab(TfrmTanSuat& window)
{
    TfrmTanSuat* w = &window;
    auto inputs = [w] {
        TTanSuatSearchTab::TInputs in;
        // Without a store, Rows stays an empty span and the search gets no rows.
        if (TKQXSMemoryManager* store = w->MemoryManager()) {
            in.Rows = store->OptimizedRows();
        }
        in.FromDate = FromQDate(w->DateTimePicker1->date());
        in.ToDate = FromQDate(w->DateTimePicker2->date());
        in.PositionsText = w->mmChonViTri->toPlainText();
        // The bet check comes after the range and positions are read; Ok false then makes
        // btnTimClick stop silently.
        if (w->BetKind() != TBetKind::De) {
            in.Ok = false;
            ShowMessage(QStringLiteral("Tối Ưu tìm quy tắc xếp hạng trên đề: chọn Kiểu chơi \"Đề\" để tìm"));
            return in;
        }
        // ReadPayout's return value becomes Ok, and the payout it reads fills in.Payout.
        in.Ok = w->ReadPayout(in.Payout);
        if (!in.Ok) {
            ShowMessage(QStringLiteral("Tỷ lệ trả thưởng \"%1\" không hợp lệ (1-100)").arg(w->edtTraThuong->text()));
        }
        return in;
    };
    auto loadRule = [w](const TSearchRule& rule, const TChosenOrigin& origin) { w->LoadChosenRule(rule, origin); };
    // The tab is parented to tabKetQua, so Qt destroys it with the window's widgets.
    auto* tab = new TTanSuatSearchTab(inputs, loadRule, w->tabKetQua);
    w->tabKetQua->addTab(tab, QStringLiteral("Tối Ưu"));
    return tab;
}

} // namespace morvanel

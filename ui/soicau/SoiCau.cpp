/*
 * Finds the "live bridges" for a chosen day and shows them: pairs of sheet positions whose two
 * digits form a number, kept to those whose run reaches the chosen minimum length. The bridges are
 * found with the chosen kind and with or without the weekday option, and all of it is redone
 * whenever any of these inputs changes. btnSoiCauClick fills the bridge table, the 10×10 grid
 * counting bridges per number (coloured by chance band) and the chance lines. Choosing a row in
 * the bridge table shows that bridge's road through ShowRoad and marks its two positions on the
 * base day's sheet. Inputs() keeps a shared copy of the store's rows and their lô days, rebuilt
 * only when the store's rows change, and both btnSoiCauClick and ShowRoad read it. The rates scan
 * reports through FRatesWork's three callbacks into prgTyLe and RatesDone, and it is stopped on
 * close and on destruction. OpenSoiCauWindow keeps a single window per owner.
 */
#include "ui/soicau/SoiCau.h"

#include "data/KQXSMemoryManager_u.h"
#include "data/KQXSRecord.h"
#include "data/TextFormat.h"
#include "stats/FullResult.h"
#include "stats/Holes.h"
#include "stats/NumberList.h"
#include "stats/PositionNames.h"
#include "ui/common/DateField.h"
#include "ui/common/KetQuaPanel.h"
#include "ui/common/MessageBox.h"
#include "ui/common/QtSupport.h"
#include "ui/common/WindowKeys.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace morvanel {

namespace {

QString TwoDigits(int n)
{
    // Pads to at least two digits with zeros, so 7 gives "07"; the width is a minimum, so a wider
    // value is not cut.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString Percent(double rate, int decimals = 2)
{
    // The rate is a fraction and is scaled by 100 before formatting; 0.0525 with two decimals
    // gives "5.25 %".
    return ToQString(FormatFixed(rate * 100, decimals)) + QStringLiteral(" %");
}

QString DayText(TDateValue day)
{
    return ToQString(FormatDateDMY(day)) + QStringLiteral(" (") + ToQString(DateToThuCode(day)) + QLatin1Char(')');
}

// The prize holding the position, its digit in brackets: "G3.4: 4[5]678".
QString MarkedPrize(const TKQXSDigits& digits, int position)
{
    // Positions are 1-based. A prize owns the range [FirstPosition, FirstPosition + DigitCount),
    // so a prize starting at 20 with four digits covers positions 20 to 23.
    for (const TPrizeInfo& prize : kPrizes) {
        const int first = prize.FirstPosition;
        if (position < first || position >= first + prize.DigitCount) {
            continue;
        }
        QString text = ToQString(PrizeNameOfPosition(position)) + QStringLiteral(": ");
        for (int p = first; p < first + prize.DigitCount; ++p) {
            // The digit array is 0-based while positions are 1-based, hence p - 1.
            const uint8_t d = digits[static_cast<std::size_t>(p - 1)];
            // Any stored value above 9 is shown as "-" rather than as a digit.
            const QString digit = d <= 9 ? QString(QChar(u'0' + d)) : QStringLiteral("-");
            text += p == position ? QLatin1Char('[') + digit + QLatin1Char(']') : digit;
        }
        return text;
    }
    // A position that no prize covers gives an empty string.
    return {};
}

// The grid's colours, from no colour (no live bridge) to deep orange (a count one number reaches by chance on
// fewer than 1 % of days).
QColor BandColour(TNumberChanceBand band)
{
    // The bands grow from palest (Common) to deepest (VeryRare). None falls out of the switch to a
    // default-constructed QColor.
    switch (band) {
    case TNumberChanceBand::None:
        break;
    case TNumberChanceBand::Common:
        return {0xFF, 0xF6, 0xCC};
    case TNumberChanceBand::Uncommon:
        return {0xFF, 0xD9, 0x8A};
    case TNumberChanceBand::Rare:
        return {0xFF, 0xA8, 0x50};
    case TNumberChanceBand::VeryRare:
        return {0xF0, 0x6A, 0x2A};
    }
    return {};
}

QTableWidgetItem* Cell(const QString& text, Qt::Alignment alignment = Qt::AlignCenter)
{
    // Read-only cells: enabled and selectable, but without the editable flag.
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

TfrmSoiCau::TfrmSoiCau(QWidget* parent)
    : QWidget(parent, Qt::Window), FRatesWork(
                                       [this](int64_t done, int64_t total) {
                                           // A total of zero leaves the bar as it is instead of
                                           // dividing by zero. The product 1000 * done is computed
                                           // in int64_t, so large counts do not overflow before
                                           // the division; 3 of 8 gives 375 on the 0..1000 bar.
                                           if (total > 0) {
                                               prgTyLe->setValue(static_cast<int>(1000 * done / total));
                                           }
                                       },
                                       [this](TBridgeRates rates) { RatesDone(std::move(rates)); },
                                       [this](const QString& what) {
                                           // A failed scan is turned into a refusal and passed
                                           // through the same RatesDone path as a finished one, so
                                           // it is shown the way a refused scan is.
                                           TBridgeRates failed;
                                           failed.Refusal = "Lỗi tính tỷ lệ: " + what.toStdString();
                                           RatesDone(std::move(failed));
                                       })
{
    setWindowTitle(QStringLiteral("Soi Cầu"));
    setFont(ApplicationFont(14));
    // Every widget must exist before the window keys and the fitting to the screen act on them.
    BuildControls();
    // The bridges follow every input as it changes, so Enter has nothing to run here.
    SetUpWindowKeys(this, TWindowKeys{});
    FitToScreen(this, 1340, 720);
}

TfrmSoiCau::~TfrmSoiCau()
{
    // The scan's callbacks capture this, so they must stop before prgTyLe and the members
    // RatesDone touches are destroyed.
    StopRates();
}

void TfrmSoiCau::BuildControls()
{
    QHBoxLayout* top = BuildTopBar();
    lblMayRui = new QLabel(this);
    lblMayRui->setObjectName(QStringLiteral("lblMayRui"));
    QFont bold = lblMayRui->font();
    bold.setBold(true);
    lblMayRui->setFont(bold);
    lblSoNhieuNhat = new QLabel(this);
    lblSoNhieuNhat->setObjectName(QStringLiteral("lblSoNhieuNhat"));
    lblSoNhieuNhat->setStyleSheet(QStringLiteral("QLabel { color: #000080; }"));

    // BuildTables must come before BuildMiddle, which places grCau, grSo and grDuongCau.
    // BuildRates creates tabTyLe, which the splitter below adds.
    BuildTables();
    QSplitter* middle = BuildMiddle();
    BuildRates();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblMayRui);
    layout->addWidget(lblSoNhieuNhat);
    // The rates tables take what the bridges leave, and the player can move the line between them.
    auto* body = new QSplitter(Qt::Vertical, this);
    body->setObjectName(QStringLiteral("splThan"));
    body->setChildrenCollapsible(false);
    body->addWidget(middle);
    body->addWidget(tabTyLe);
    // Extra height goes to the bridges; the rates tables keep their own height.
    body->setStretchFactor(0, 1);
    body->setStretchFactor(1, 0);
    layout->addWidget(body, 1);

    // These connections come after the builders, so filling cboKieu and setting the spin box's
    // default do not start a run. Any later change reruns the whole search.
    connect(dtpNgay, &QDateEdit::dateChanged, this, [this] { btnSoiCauClick(); });
    connect(cboKieu, &QComboBox::currentIndexChanged, this, [this] { btnSoiCauClick(); });
    connect(edtChayToiThieu, &QSpinBox::valueChanged, this, [this] { btnSoiCauClick(); });
    connect(chkTheoThu, &QCheckBox::toggled, this, [this] { btnSoiCauClick(); });
    connect(btnSaoChep, &QPushButton::clicked, this, &TfrmSoiCau::CopyLiveNumbers);
    // Ctrl+C anywhere in this window does what the copy button does.
    auto* copy = new QShortcut(QKeySequence::Copy, this);
    copy->setContext(Qt::WindowShortcut);
    connect(copy, &QShortcut::activated, this, &TfrmSoiCau::CopyLiveNumbers);
    // The selection model exists only once grCau has its model, which BuildTables set. The view
    // row goes to ShownRow, which returns the bridge shown there, or null.
    connect(grCau->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { ShowRoad(current.row()); });
    connect(btnTyLe, &QPushButton::clicked, this, &TfrmSoiCau::btnTyLeClick);
    connect(btnTyLeSoCau, &QPushButton::clicked, this, &TfrmSoiCau::btnTyLeSoCauClick);
    connect(btnHuy, &QPushButton::clicked, this, &TfrmSoiCau::btnHuyClick);
}

// The inputs along the top: the day, the kind, the minimum run, the weekday and the copy button.
QHBoxLayout* TfrmSoiCau::BuildTopBar()
{
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Ngày cần soi:"), this));
    dtpNgay = new TDateField(this);
    dtpNgay->setObjectName(QStringLiteral("dtpNgay"));
    SetUpDatePicker(dtpNgay);
    top->addWidget(dtpNgay);
    lblNgayCoSo = new QLabel(this);
    lblNgayCoSo->setObjectName(QStringLiteral("lblNgayCoSo"));
    lblNgayCoSo->setMinimumWidth(230);
    top->addWidget(lblNgayCoSo);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Kiểu cầu:"), this));
    cboKieu = new QComboBox(this);
    cboKieu->setObjectName(QStringLiteral("cboKieu"));
    for (TBridgeKind kind : kBridgeKinds) {
        // Each item carries its kind's integer as data; ChosenKind casts it back, so this list's
        // order does not matter to the search.
        cboKieu->addItem(ToQString(BridgeKindLabel(kind)), static_cast<int>(kind));
    }
    top->addWidget(cboKieu);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Chạy tối thiểu:"), this));
    edtChayToiThieu = new QSpinBox(this);
    edtChayToiThieu->setObjectName(QStringLiteral("edtChayToiThieu"));
    // The spin box range keeps the minimum run within what the search accepts.
    edtChayToiThieu->setRange(kMinBridgeDays, kMaxBridgeDays);
    edtChayToiThieu->setValue(kDefaultBridgeDays);
    edtChayToiThieu->setSuffix(QStringLiteral(" ngày"));
    top->addWidget(edtChayToiThieu);
    top->addSpacing(12);
    chkTheoThu = new QCheckBox(QStringLiteral("Theo thứ"), this);
    chkTheoThu->setObjectName(QStringLiteral("chkTheoThu"));
    top->addWidget(chkTheoThu);
    top->addStretch(1);
    btnSaoChep = new QPushButton(QStringLiteral("Sao chép số (Ctrl+C)"), this);
    btnSaoChep->setObjectName(QStringLiteral("btnSaoChep"));
    top->addWidget(btnSaoChep);
    return top;
}

// The live bridges' table, the grid of bridges per number with its legend, and the road of the chosen bridge.
void TfrmSoiCau::BuildTables()
{
    // The column descriptions and the cell-text functions are matched by position, so both lists
    // must keep the same length and order.
    FLiveModel = std::make_unique<TLiveBridgeModel>(
        std::vector<TRowTableModelBase::TColumn>{
            {QStringLiteral("So"), QStringLiteral("Số"), 44, Qt::AlignCenter},
            {QStringLiteral("ViTri1"), QStringLiteral("Vị trí 1"), 130, Qt::AlignLeft | Qt::AlignVCenter},
            {QStringLiteral("ViTri2"), QStringLiteral("Vị trí 2"), 130, Qt::AlignLeft | Qt::AlignVCenter},
            {QStringLiteral("Chay"), QStringLiteral("Chạy"), 52}},
        std::vector<TLiveBridgeModel::TCellText>{[](const TLiveBridge& b) { return TwoDigits(b.Number); },
                                                 [](const TLiveBridge& b) { return ToQString(PositionName(b.Pos1)); },
                                                 [](const TLiveBridge& b) { return ToQString(PositionName(b.Pos2)); },
                                                 [](const TLiveBridge& b) { return QString::number(b.Length); }});
    grCau = new QTableView(this);
    grCau->setObjectName(QStringLiteral("grCau"));
    grCau->setModel(FLiveModel.get());
    SetUpRowGrid(grCau, 24);
    // The minimum width is the scroll bar plus both frames plus every column: 44 + 130 + 130 + 52
    // = 356 pixels, plus those extras.
    int cauWidth = grCau->verticalScrollBar()->sizeHint().width() + 2 * grCau->frameWidth();
    for (std::size_t c = 0; c < FLiveModel->Columns().size(); ++c) {
        grCau->setColumnWidth(static_cast<int>(c), FLiveModel->Columns()[c].Width);
        cauWidth += FLiveModel->Columns()[c].Width;
    }
    // All its columns in view; the road beside it takes what the window has left.
    grCau->setMinimumWidth(cauWidth);

    // Number n sits at row n / 10 and column n % 10, as ShowNumberGrid places it.
    grSo = new QTableWidget(10, 10, this);
    grSo->setObjectName(QStringLiteral("grSo"));
    grSo->horizontalHeader()->hide();
    grSo->verticalHeader()->hide();
    grSo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grSo->setSelectionMode(QAbstractItemView::NoSelection);
    grSo->setFocusPolicy(Qt::NoFocus);
    constexpr int kCellWidth = 42;
    constexpr int kCellHeight = 36;
    for (int k = 0; k < 10; ++k) {
        grSo->setColumnWidth(k, kCellWidth);
        grSo->setRowHeight(k, kCellHeight);
    }
    // Ten cells each way plus 4 pixels of frame; with scroll bars off (below), the fixed size must
    // hold every cell, giving 424 × 364.
    grSo->setFixedSize(10 * kCellWidth + 4, 10 * kCellHeight + 4);
    lblChuGiai = new QLabel(this);
    lblChuGiai->setObjectName(QStringLiteral("lblChuGiai"));
    lblChuGiai->setTextFormat(Qt::RichText);
    lblChuGiai->setWordWrap(true);
    btnTyLeSoCau = new QPushButton(QStringLiteral("Số nhiều cầu có trúng hơn không? Xem tỷ lệ theo số cầu"), this);
    btnTyLeSoCau->setObjectName(QStringLiteral("btnTyLeSoCau"));
    btnTyLeSoCau->setToolTip(QStringLiteral("Tỷ lệ trúng hôm sau của các số theo số cầu trỏ tới, trên toàn bộ dữ "
                                            "liệu, so với may rủi"));
    grSo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grSo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    lblDuongCau = new QLabel(QStringLiteral("Đường cầu: chọn một cầu trong bảng"), this);
    lblDuongCau->setObjectName(QStringLiteral("lblDuongCau"));
    lblDuongCau->setWordWrap(true);
    // Five columns, matching the five setItem calls per day in ShowRoad.
    grDuongCau = new QTableWidget(0, 5, this);
    grDuongCau->setObjectName(QStringLiteral("grDuongCau"));
    grDuongCau->setHorizontalHeaderLabels({QStringLiteral("Ngày"), QStringLiteral("Vị trí 1"),
                                           QStringLiteral("Vị trí 2"), QStringLiteral("Số"),
                                           QStringLiteral("Hôm sau")});
    grDuongCau->verticalHeader()->hide();
    grDuongCau->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grDuongCau->setTabKeyNavigation(false);
    grDuongCau->horizontalHeader()->setStretchLastSection(true);
}

// The three columns between the inputs and the rates: bridges, the grid, the road and the base day's sheet.
QSplitter* TfrmSoiCau::BuildMiddle()
{
    // Three columns side by side, each as wide as the player drags it; the grid of counts scrolls when the
    // window is too low or narrow for it (small screens, high scaling).
    auto* middle = new QSplitter(Qt::Horizontal, this);
    middle->setObjectName(QStringLiteral("splGiua"));
    middle->setChildrenCollapsible(false);
    middle->addWidget(grCau);
    auto* gridPage = new QWidget;
    auto* gridColumn = new QVBoxLayout(gridPage);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->addWidget(new QLabel(QStringLiteral("Số cầu trỏ tới mỗi số:"), gridPage));
    gridColumn->addWidget(grSo);
    gridColumn->addStretch(1);
    auto* gridScroll = new QScrollArea(this);
    gridScroll->setObjectName(QStringLiteral("scrSo"));
    gridScroll->setFrameShape(QFrame::NoFrame);
    gridScroll->setWidget(gridPage);
    gridScroll->setWidgetResizable(true);
    // The grid's width plus a vertical scroll bar and 2 pixels, so a scroll bar never covers the
    // grid's last column.
    gridScroll->setMinimumWidth(grSo->width() + gridScroll->verticalScrollBar()->sizeHint().width() + 2);
    middle->addWidget(gridScroll);
    // The legend and the evidence button stand right beside the grid, at the head of the road's column: under the
    // grid they would make the window too tall for a 768-pixel screen.
    auto* roadPage = new QWidget(this);
    auto* roadColumn = new QVBoxLayout(roadPage);
    roadColumn->setContentsMargins(0, 0, 0, 0);
    roadColumn->addWidget(lblChuGiai);
    auto* evidence = new QHBoxLayout;
    evidence->addWidget(btnTyLeSoCau);
    evidence->addStretch(1);
    roadColumn->addLayout(evidence);
    roadColumn->addSpacing(6);
    auto* roadTab = new QWidget(this);
    auto* roadTabLayout = new QVBoxLayout(roadTab);
    roadTabLayout->setContentsMargins(2, 2, 2, 2);
    roadTabLayout->addWidget(lblDuongCau);
    roadTabLayout->addWidget(grDuongCau, 1);
    // The sheet of the day the bridges read, with the chosen bridge's two digits marked; its gan page belongs to
    // the main window.
    pnlKetQua = new TKetQuaPanel(this);
    pnlKetQua->setObjectName(QStringLiteral("pnlKetQua"));
    // The gan page is removed from the panel's tabs and also hidden, so it shows neither as a tab
    // nor as a loose child.
    pnlKetQua->removeTab(pnlKetQua->indexOf(pnlKetQua->pgGan));
    pnlKetQua->pgGan->hide();
    tabDuongCau = new QTabWidget(this);
    tabDuongCau->setObjectName(QStringLiteral("tabDuongCau"));
    pgDuongCau = roadTab;
    tabDuongCau->addTab(roadTab, QStringLiteral("Đường cầu"));
    // Where the column is low (high scaling), the sheet keeps each prize's line readable and scrolls.
    const int line = pnlKetQua->grKetQua->fontMetrics().height();
    // Ten prize lines, each as tall as the font plus 3 pixels, plus 4; a 20-pixel font gives 234.
    pnlKetQua->grKetQua->setMinimumHeight(10 * (line + 3) + 4);
    // The title (two lines at most), the tab, the sheet and the five lines of lô-tô by đầu.
    pnlKetQua->setMinimumHeight(10 * (line + 3) + 4 + 9 * (line + 4));
    auto* sheetScroll = new QScrollArea(this);
    sheetScroll->setObjectName(QStringLiteral("scrKetQua"));
    sheetScroll->setFrameShape(QFrame::NoFrame);
    sheetScroll->setWidget(pnlKetQua);
    sheetScroll->setWidgetResizable(true);
    // Only vertical scrolling: the sheet is fitted to the column's width.
    sheetScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pgKetQua = sheetScroll;
    tabDuongCau->addTab(sheetScroll, QStringLiteral("Bảng kết quả ngày cơ sở"));
    roadColumn->addWidget(tabDuongCau, 1);
    middle->addWidget(roadPage);
    middle->setStretchFactor(0, 0);
    middle->setStretchFactor(1, 0);
    // When the window grows, only the road's column takes the extra width; the bridges and the
    // grid keep theirs.
    middle->setStretchFactor(2, 1);
    return middle;
}

// The two rates tables in their tabs, with the scan's button, progress and cancel beside them.
void TfrmSoiCau::BuildRates()
{
    // The scan's button, progress and cancel sit beside the tabs of its two tables.
    auto* ratesBar = new QWidget(this);
    auto* ratesBarLayout = new QHBoxLayout(ratesBar);
    ratesBarLayout->setContentsMargins(12, 0, 0, 2);
    btnTyLe = new QPushButton(QStringLiteral("Tính tỷ lệ trúng hôm sau"), ratesBar);
    btnTyLe->setObjectName(QStringLiteral("btnTyLe"));
    btnHuy = new QPushButton(QStringLiteral("Hủy"), ratesBar);
    btnHuy->setObjectName(QStringLiteral("btnHuy"));
    // Cancel starts disabled because no scan is running yet.
    btnHuy->setEnabled(false);
    prgTyLe = new QProgressBar(ratesBar);
    prgTyLe->setObjectName(QStringLiteral("prgTyLe"));
    // 0..1000 matches the scaling in the progress callback, so the bar moves in tenths of a
    // percent.
    prgTyLe->setRange(0, 1000);
    prgTyLe->setValue(0);
    prgTyLe->setMinimumWidth(360);
    ratesBarLayout->addWidget(btnTyLe);
    ratesBarLayout->addWidget(prgTyLe, 1);
    ratesBarLayout->addWidget(btnHuy);

    QStringList lengths;
    for (int r = 0; r < kLengthRows; ++r) {
        lengths << ToQString(LengthRowLabel(r));
    }
    QStringList bridges;
    for (int r = 0; r < kBridgesRows; ++r) {
        bridges << ToQString(BridgesRowLabel(r));
    }
    tabTyLe = new QTabWidget(this);
    tabTyLe->setObjectName(QStringLiteral("tabTyLe"));
    tabTyLe->setCornerWidget(ratesBar, Qt::TopRightCorner);
    // BuildRatesPage fills grTyLe and lblTyLe through references, so their object names can only
    // be set after it returns.
    tabTyLe->addTab(BuildRatesPage(grTyLe, lblTyLe, lengths), QStringLiteral("Theo số ngày cầu đang chạy"));
    pgTyLeSoCau = BuildRatesPage(grTyLeSoCau, lblTyLeSoCau, bridges);
    tabTyLe->addTab(pgTyLeSoCau, QStringLiteral("Theo số cầu trỏ tới một số"));
    grTyLe->setObjectName(QStringLiteral("grTyLe"));
    lblTyLe->setObjectName(QStringLiteral("lblTyLe"));
    grTyLeSoCau->setObjectName(QStringLiteral("grTyLeSoCau"));
    lblTyLeSoCau->setObjectName(QStringLiteral("lblTyLeSoCau"));
    SetRatesText(QStringLiteral("Tỷ lệ trúng hôm sau trên toàn bộ dữ liệu: chưa tính"));
}

QWidget* TfrmSoiCau::BuildRatesPage(QTableWidget*& grid, QLabel*& line, const QStringList& columns)
{
    auto* page = new QWidget(this);
    // Four rows (tries, hits, rate, chance) and one column per label passed in.
    grid = new QTableWidget(4, static_cast<int>(columns.size()), page);
    grid->setHorizontalHeaderLabels(columns);
    grid->setVerticalHeaderLabels(
        {QStringLiteral("Lần thử"), QStringLiteral("Trúng"), QStringLiteral("Tỷ lệ"), QStringLiteral("May rủi")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setTabKeyNavigation(false); // Tab moves on to the next control; the arrows move inside
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int r = 0; r < 4; ++r) {
        grid->setRowHeight(r, 24);
    }
    // Four 24-pixel rows, the header and 4 pixels of frame, so the table never scrolls or
    // stretches.
    grid->setFixedHeight(4 * 24 + grid->horizontalHeader()->sizeHint().height() + 4);
    line = new QLabel(page);
    QFont bold = line->font();
    bold.setBold(true);
    line->setFont(bold);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->addWidget(grid);
    layout->addWidget(line);
    return page;
}

void TfrmSoiCau::SetMemoryManager(const TKQXSMemoryManager* store)
{
    FStore = store;
    // A new store reruns the search at once, so the tables never show bridges from the previous
    // store.
    btnSoiCauClick();
}

void TfrmSoiCau::SetChosenDate(TDateValue date)
{
    const QDate day = ToQDate(date);
    // Only a valid day that differs from the one shown is set. setDate then emits dateChanged, and
    // that signal, not this method, reruns the bridges.
    if (day.isValid() && day != dtpNgay->date()) {
        dtpNgay->setDate(day); // runs the bridges through dateChanged
    }
}

std::shared_ptr<const TfrmSoiCau::TInputs> TfrmSoiCau::Inputs()
{
    // An empty store clears the cache and gives null. This check must come first, since
    // rows.front() and rows.back() below need at least one row.
    if (FStore == nullptr || FStore->GetOptimizedCount() == 0) {
        FInputs.reset();
        return nullptr;
    }
    const std::span<const TKQXSOptimized> rows = FStore->OptimizedRows();
    // The copy is rebuilt when the store's buffer address, row count, or first or last date
    // differs from what was recorded at the last build. Otherwise the same shared copy is returned
    // without copying rows or recomputing lô days.
    if (!FInputs || FInputsData != rows.data() || FInputsSize != rows.size() || FInputsFirst != rows.front().Ngay ||
        FInputsLast != rows.back().Ngay) {
        auto inputs = std::make_shared<TInputs>();
        inputs->Rows.assign(rows.begin(), rows.end());
        inputs->Lo = BuildLoDays(inputs->Rows);
        // Holders of the old shared pointer, such as ShowRoad's local copy, keep their rows while
        // this one is replaced.
        FInputs = std::move(inputs);
        FInputsData = rows.data();
        FInputsSize = rows.size();
        FInputsFirst = rows.front().Ngay;
        FInputsLast = rows.back().Ngay;
    }
    return FInputs;
}

TBridgeKind TfrmSoiCau::ChosenKind() const
{
    return static_cast<TBridgeKind>(cboKieu->currentData().toInt());
}

TfrmSoiCau::TRatesInputs TfrmSoiCau::ChosenRatesInputs() const
{
    // The kind, the weekday option and the minimum run, in that order.
    return {ChosenKind(), chkTheoThu->isChecked(), edtChayToiThieu->value()};
}

void TfrmSoiCau::btnSoiCauClick()
{
    const auto inputs = Inputs();
    const TBridgeKind kind = ChosenKind();
    // With no data, the result is a refusal and the tables below are cleared through the same path
    // as any refused search.
    if (!inputs) {
        FLive = TLiveBridges{};
        FLive.Refusal = "Chưa có dữ liệu RODA để soi cầu!";
    } else {
        FLive = FindLiveBridges(inputs->Rows, inputs->Lo, FromQDate(dtpNgay->date()), kind, edtChayToiThieu->value(),
                                chkTheoThu->isChecked());
        // A few tens of milliseconds, and only when the kind or the minimum changes: the day does not enter it.
        if (FLive.Ok && (!FChance || FChance->Kind != kind || FChance->MinDays != FLive.MinDays)) {
            FChance = SimulateLiveBridgesChance(kind, FLive.MinDays);
        }
    }
    // The new rows make any selected row meaningless, so the road is reset to "no bridge" (-1).
    // The grid and chance lines then follow the new result.
    FLiveModel->SetRows(FLive.Live);
    MarkRatesAge();
    ShowRoad(-1);
    ShowNumberGrid();
    ShowChance();
    // A refusal is shown in red with no tooltip, and the base day is shown as a dash.
    if (!FLive.Ok) {
        lblNgayCoSo->setText(QStringLiteral("Ngày cơ sở: —"));
        lblMayRui->setStyleSheet(QStringLiteral("QLabel { color: #B00000; }"));
        lblMayRui->setText(ToQString(FLive.Refusal));
        lblMayRui->setToolTip(QString());
        return;
    }
    lblNgayCoSo->setText(QStringLiteral("Ngày cơ sở: ") + DayText(FLive.BaseDate));
    lblMayRui->setStyleSheet(QStringLiteral("QLabel { color: #000080; }"));
    // A hole the runs stop at, or one between the base day and the day to predict, is named under the count.
    const std::string holes = FormatLiveHoleLine(FLive);
    // FChance can be dereferenced here because an accepted search always has a simulation from the
    // check above. The hole line is added on a second line only when it is not empty.
    lblMayRui->setText(ToQString(FormatLiveCountLine(FLive, *FChance)) +
                       (holes.empty() ? QString() : QLatin1Char('\n') + ToQString(holes)));
    // The tooltip gives the kind, the minimum run, the weekday option, the per-pair probability p,
    // the number of position pairs, and where the chance range came from.
    lblMayRui->setToolTip(QStringLiteral("%1, chạy từ %2 ngày%3; p = %4 trên %5 cặp vị trí; khoảng may rủi %6")
                              .arg(ToQString(BridgeKindLabel(kind)))
                              .arg(FLive.MinDays)
                              .arg(FLive.Weekday ? QStringLiteral(", theo thứ") : QString())
                              .arg(Percent(FLive.P))
                              .arg(FLive.Pairs)
                              .arg(ToQString(ChanceTopSourceText(FChance->Live))));
}

void TfrmSoiCau::ShowChance()
{
    // With no accepted search or no simulation, the best-number line and the legend are both
    // emptied.
    if (!FLive.Ok || !FChance) {
        lblSoNhieuNhat->clear();
        lblChuGiai->clear();
        return;
    }
    lblSoNhieuNhat->setText(ToQString(FormatBestNumberLine(FLive, *FChance)));
    // The legend: each colour's band, and how many numbers chance alone colours so on an average day, since among
    // 100 numbers a few always reach a count that one number rarely does.
    const std::array<double, kNumberChanceBands> perDay = ExpectedNumbersPerBand(*FChance);
    QString swatches;
    QString counts;
    // The loop starts at 1 to skip the None band, which has no colour and so no swatch.
    for (int b = 1; b < kNumberChanceBands; ++b) {
        const auto band = static_cast<TNumberChanceBand>(b);
        swatches += QStringLiteral("<td><span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span>&nbsp;%2"
                                   "&nbsp;&nbsp;</td>")
                        .arg(BandColour(band).name(), ToQString(NumberChanceBandLabel(band)).toHtmlEscaped());
        const double n = perDay[static_cast<std::size_t>(b)];
        // Counts of 10 or more are shown without decimals, smaller ones with one: 12.4 gives "12"
        // and 3.46 gives "3.5".
        counts += QStringLiteral("<td>≈ %1 ô/ngày&nbsp;&nbsp;</td>").arg(ToQString(FormatFixed(n, n >= 10 ? 0 : 1)));
    }
    lblChuGiai->setText(QStringLiteral("Màu ô: may rủi cho <i>một</i> số từ ngần ấy cầu trở lên"
                                       "<table cellspacing=\"0\" cellpadding=\"0\"><tr>%1</tr><tr>%2</tr></table>")
                            .arg(swatches, counts));
    lblChuGiai->setToolTip(
        QStringLiteral("Hàng dưới: trong một ngày may rủi, trung bình bao nhiêu ô mang màu ấy. Trong "
                       "100 số, luôn có vài số có số cầu mà một số riêng lẻ hiếm khi có."));
}

void TfrmSoiCau::ShowNumberGrid()
{
    std::vector<TNumberRank> ranks;
    // Ranks exist only for an accepted search; otherwise every cell stays uncoloured and has no
    // tooltip.
    if (FLive.Ok && FChance) {
        ranks = RankNumbers(FLive, *FChance);
    }
    for (int n = 0; n < 100; ++n) {
        const int count = FLive.Ok ? FLive.PerNumber[static_cast<std::size_t>(n)] : 0;
        // A cell shows the number and, under it, its bridge count when above zero, as in "07\n3";
        // a zero count leaves the second line empty.
        auto* item = Cell(TwoDigits(n) + QLatin1Char('\n') + (count > 0 ? QString::number(count) : QString()));
        const auto rank = std::find_if(ranks.begin(), ranks.end(), [n](const TNumberRank& r) { return r.Number == n; });
        // Only numbers that appear in the ranking get a colour and a tooltip; the search runs over
        // the ranks for each of the 100 cells.
        if (rank != ranks.end()) {
            item->setBackground(BandColour(NumberChanceBand(*FChance, n, count)));
            QString tip = QStringLiteral("%1: %2 cầu, hạng %3 trong 100 số. May rủi cho một số từ %2 cầu trở lên: %4")
                              .arg(TwoDigits(n))
                              .arg(count)
                              .arg(rank->Rank)
                              .arg(Percent(rank->ChanceAtLeast, 1));
            // The typical range for that rank is added only when the ranking provides one.
            if (rank->HasRange) {
                tip += QStringLiteral("; số đứng hạng %1 thường có %2 cầu")
                           .arg(rank->Rank)
                           .arg(ToQString(RangeText(rank->Range)));
            }
            item->setToolTip(tip);
        }
        grSo->setItem(n / 10, n % 10, item);
    }
}

void TfrmSoiCau::ShowRoad(int viewRow)
{
    const TLiveBridge* bridge = FLiveModel->ShownRow(viewRow);
    // A local shared copy keeps the rows alive for this whole method, even if Inputs() replaces
    // FInputs meanwhile.
    const auto inputs = FInputs;
    grDuongCau->setRowCount(0);
    // The previous road's rows and position marks are cleared first, so each early return leaves
    // nothing stale behind.
    pnlKetQua->SetChosenPositions({});
    if (inputs && FLive.Ok) {
        // The base day's sheet is shown whenever the search was accepted, with or without a chosen
        // bridge; the title names the bridge's positions when there is one.
        pnlKetQua->ShowResult(
            FullResultOf(inputs->Rows[static_cast<std::size_t>(FLive.BaseIndex)]),
            bridge == nullptr ? QStringLiteral("ngày cơ sở")
                              : QStringLiteral("ngày cơ sở, cầu vị trí %1 và %2").arg(bridge->Pos1).arg(bridge->Pos2));
    } else {
        pnlKetQua->ShowNoResult(QStringLiteral("Chưa có ngày cơ sở để soi"));
    }
    // Without a bridge, data or an accepted search, only the prompt is shown.
    if (bridge == nullptr || !inputs || !FLive.Ok) {
        lblDuongCau->setText(QStringLiteral("Đường cầu: chọn một cầu trong bảng"));
        return;
    }
    pnlKetQua->SetChosenPositions({bridge->Pos1, bridge->Pos2});
    const TBridgePair pair{static_cast<uint8_t>(bridge->Pos1), static_cast<uint8_t>(bridge->Pos2)};
    // The road is asked for one day more than the bridge's run length, ending at the day being
    // predicted.
    const std::vector<TBridgeRoadDay> road =
        BridgeRoad(inputs->Rows, inputs->Lo, FLive.BaseIndex, FLive.Weekday, FLive.Kind, pair, bridge->Length + 1,
                   FromQDate(dtpNgay->date()));
    lblDuongCau->setText(QStringLiteral("Đường cầu %1 · %2 → số %3, chạy %4 ngày")
                             .arg(bridge->Pos1)
                             .arg(bridge->Pos2)
                             .arg(TwoDigits(bridge->Number))
                             .arg(bridge->Length));
    grDuongCau->setRowCount(static_cast<int>(road.size()));
    for (int r = 0; r < static_cast<int>(road.size()); ++r) {
        const TBridgeRoadDay& day = road[static_cast<std::size_t>(r)];
        const TKQXSOptimized& row = inputs->Rows[static_cast<std::size_t>(day.Index)];
        grDuongCau->setItem(r, 0, Cell(DayText(row.Ngay)));
        grDuongCau->setItem(r, 1, Cell(MarkedPrize(row.Digits, bridge->Pos1)));
        grDuongCau->setItem(r, 2, Cell(MarkedPrize(row.Digits, bridge->Pos2)));
        // A negative number means the bridge gave no number that day, shown as a dash.
        grDuongCau->setItem(r, 3, Cell(day.Number >= 0 ? TwoDigits(day.Number) : QStringLiteral("—")));
        // A day with no next day is the day being predicted. A gap in the data after a day is
        // shown instead of hit or miss, and only a real next day with no gap is coloured green or
        // red.
        QString next = QStringLiteral("(ngày cần soi)");
        if (!day.MissingAfter.empty()) {
            next = ToQString(MissingDaysText(day.MissingAfter));
        } else if (day.HasNext) {
            next = day.Hit ? QStringLiteral("✔ trúng") : QStringLiteral("✘ trượt");
        }
        auto* nextCell = Cell(next);
        if (day.HasNext && day.MissingAfter.empty()) {
            nextCell->setBackground(day.Hit ? QColor(0xC8, 0xF0, 0xC8) : QColor(0xF8, 0xD0, 0xD0));
        }
        grDuongCau->setItem(r, 4, nextCell);
    }
    // Columns as wide as what they hold, so that the whole road fits a narrow column (high scaling) without
    // scrolling sideways.
    grDuongCau->resizeColumnsToContents();
}

void TfrmSoiCau::CopyLiveNumbers()
{
    // Numbers with at least one live bridge, in ascending order; a refused search copies an empty
    // list.
    std::vector<int> numbers;
    for (int n = 0; n < 100; ++n) {
        if (FLive.Ok && FLive.PerNumber[static_cast<std::size_t>(n)] > 0) {
            numbers.push_back(n);
        }
    }
    QGuiApplication::clipboard()->setText(ToQString(NumberListText(numbers, false)));
    // The tooltip reports how many numbers were copied.
    btnSaoChep->setToolTip(QStringLiteral("Đã sao chép %1 số").arg(numbers.size()));
}

void TfrmSoiCau::closeEvent(QCloseEvent* event)
{
    // The scan stops when the window closes, not only when it is destroyed.
    StopRates();
    QWidget::closeEvent(event);
}

void OpenSoiCauWindow(QWidget* owner, const TKQXSMemoryManager* store, QDateEdit* chosenDay)
{
    // With no data there is only a message, and no window is made.
    if (store == nullptr || store->GetOptimizedCount() == 0) {
        ShowMessage(QStringLiteral("Chưa có dữ liệu RODA để soi cầu!"));
        return;
    }
    // Only a direct child of the owner counts, so each owner has at most one such window.
    auto* window = owner->findChild<TfrmSoiCau*>(QString(), Qt::FindDirectChildrenOnly);
    if (window == nullptr) {
        window = new TfrmSoiCau(owner);
        if (chosenDay != nullptr) {
            // The connection to the owner's date is made once, when the window is created, so
            // reopening it does not add duplicate connections.
            QObject::connect(chosenDay, &QDateEdit::dateChanged, window,
                             [window](const QDate& day) { window->SetChosenDate(FromQDate(day)); });
        }
    }
    // Setting the store reruns the search. Setting the date afterwards runs it again only if the
    // day actually changes.
    window->SetMemoryManager(store);
    if (chosenDay != nullptr) {
        window->SetChosenDate(FromQDate(chosenDay->date()));
    }
    // Showing, raising and activating bring an existing window to the front as well as a new one.
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace morvanel

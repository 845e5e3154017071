// The main window's layout: every control with its place, size and caption, the bindings of their events, the
// focus order, and the statistics tables bound to their grids.

#include "ui/thongke/frmThongKe_u.h"

#include "data/TextFormat.h"
#include "stats/PositionNames.h"
#include "stats/Positions.h"
#include "stats/Statistics.h"
#include "ui/common/DateField.h"
#include "ui/common/KetQuaPanel.h"
#include "ui/common/MessageBox.h"
#include "ui/common/QtSupport.h"
#include "ui/common/WindowKeys.h"
#include "ui/lo/ThongKeLo.h"
#include "ui/soicau/SoiCau.h"
#include "ui/taodan/TaoDan.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace morvanel {

namespace {

// The classic window's 986 pixels, and the day's result panel beside them.
constexpr int kResultPanelWidth = 330;
constexpr int kResultPanelMinWidth = 200;
constexpr int kClientWidth = 986 + kResultPanelWidth;
constexpr int kClientHeight = 643;
constexpr int kLeftColumnWidth = 380;
constexpr int kStatusBarHeight = 25;
constexpr int kQueryBarHeight = 60;
constexpr int kResultsBlockHeight = 380;
constexpr int kGridRowHeight = 24;

const QString kFixedStatusText = QStringLiteral("Thống kê theo vị trí - Morvanel");

QString IntText(int32_t value)
{
    return QString::number(value);
}

// A ratio as a numeric field shows it: the shortest decimal form of the stored double (17.5, 33.33, 0) with the
// locale's decimal separator.
QString RatioText(double value)
{
    QString text = QString::number(value, 'g', 15);
    return text.replace(QLatin1Char('.'), ToQString(FormatSettings().DecimalSeparator));
}

std::unique_ptr<TViTriTableModel> MakeViTriTable()
{
    using C = TRowTableModelBase::TColumn;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    std::vector<C> columns{
        {"STT", "STT", 45, right},
        {"ViTri", "Vị Trí", 50, right,
         QStringLiteral("Vị trí của chữ số trong bảng kết quả (1–107); di chuột lên dòng để xem giải")},
        {"So", "Số", 30, right, QStringLiteral("Chữ số của ngày cơ sở ở vị trí này")},
        {"XuatHien", "Xuất Hiện", 75, right,
         QStringLiteral("Số ngày trong khoảng xem lại có cùng chữ số ở vị trí này")},
        {"Ra", "Ra", 70, left, QStringLiteral("Kết quả của ngày hôm sau: Đầu, Đuôi, Tổng hoặc Chạm với chữ số")},
        {"SoLan", "Số Lần", 60, right, QStringLiteral("Số lần ngày hôm sau ra đúng như cột Ra")},
    };
    std::vector<TViTriTableModel::TCellText> cells{
        [](const TViTriRow& r) { return IntText(r.STT); },  [](const TViTriRow& r) { return IntText(r.ViTri); },
        [](const TViTriRow& r) { return IntText(r.So); },   [](const TViTriRow& r) { return IntText(r.XuatHien); },
        [](const TViTriRow& r) { return ToQString(r.Ra); }, [](const TViTriRow& r) { return IntText(r.SoLan); },
    };
    auto model = std::make_unique<TViTriTableModel>(std::move(columns), std::move(cells));
    model->SetRowToolTip([](const TViTriRow& r) { return ToQString(PositionName(r.ViTri)); });
    return model;
}

std::unique_ptr<TRatioTableModel> MakeRatioTable(const QString& kindTitle)
{
    using C = TRowTableModelBase::TColumn;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    std::vector<C> columns{
        {"GiaTri", kindTitle, 45, right, QStringLiteral("Chữ số; nhấp đúp (hoặc Enter) để chọn hay bỏ chọn")},
        {"TyLe", "Tỷ Lệ", 60, right,
         QStringLiteral("Phần trăm số lần ra của chữ số này trên tổng số lần ra, theo các vị trí đang chọn")}};
    std::vector<TRatioTableModel::TCellText> cells{
        [](const TRatioRow& r) { return IntText(r.GiaTri); },
        [](const TRatioRow& r) { return RatioText(r.TyLe); },
    };
    return std::make_unique<TRatioTableModel>(std::move(columns), std::move(cells));
}

void BindTable(QTableView* grid, TRowTableModelBase* model)
{
    grid->setModel(model);
    const auto& columns = model->Columns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        // The design's width, or the caption's where the font is wider than the one the design was drawn with.
        const int column = static_cast<int>(c);
        grid->horizontalHeader()->resizeSection(
            column, std::max(columns[c].Width, grid->horizontalHeader()->sectionSizeHint(column)));
    }
}

// Every position named with its prize, grouped by prize: the position filter's tooltip.
QString PositionFilterToolTip()
{
    QString rows;
    int first = 1;
    for (int p = 1; p <= 108; ++p) {
        if (p <= 107 && PrizeNameOfPosition(p) == PrizeNameOfPosition(first)) {
            continue;
        }
        const int last = p - 1;
        rows += QStringLiteral("<tr><td>%1</td><td>&nbsp;%2</td></tr>")
                    .arg(ToQString(PrizeNameOfPosition(first)),
                         first == last ? QString::number(first) : QStringLiteral("%1–%2").arg(first).arg(last));
        first = p;
    }
    return QStringLiteral("<p>Các vị trí cần xem, ví dụ \"5, 17, 37\"; để trống là xem tất cả; "
                          "bấm vào một chữ số của bảng kết quả để thêm hay bỏ vị trí của nó.</p>"
                          "<p>Vị trí của từng giải (37 là G3.4 số 2):</p><table>%1</table>")
        .arg(rows);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

QTableView* TfrmThongKe::MakeGrid(const char* name)
{
    auto* grid = new QTableView(this);
    grid->setObjectName(QLatin1String(name));
    SetUpRowGrid(grid, kGridRowHeight);
    // Tab goes on to the next control; the arrows move inside the table.
    grid->setTabKeyNavigation(false);
    grid->setItemDelegate(new TPickMarkDelegate(grid));
    grid->setWordWrap(false);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setMinimumSectionSize(1);
    return grid;
}

void TfrmThongKe::BuildControls()
{
    setObjectName(QStringLiteral("frmThongKe"));
    setWindowTitle(kApplicationTitle);
    setFont(ApplicationFont());

    // The window is one grid: 380 px | rest across, rest | 25 px down; the status bar spans the bottom row.
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->setColumnMinimumWidth(0, kLeftColumnWidth);
    outer->setColumnStretch(1, 1);
    outer->setColumnStretch(2, 1); // the result panel takes its full width where there is room
    outer->setRowStretch(0, 1);
    outer->setRowMinimumHeight(1, kStatusBarHeight);

    grViTri = MakeGrid("grViTri");
    grViTri->setFixedWidth(kLeftColumnWidth);
    outer->addWidget(grViTri, 0, 0);

    auto* right = new QWidget(this);
    outer->addWidget(right, 0, 1);

    pnlKetQua = new TKetQuaPanel(this);
    // The result panel gives way first on a small screen (150 % on 1920×1080 leaves about 1280 pixels).
    pnlKetQua->setMinimumWidth(kResultPanelMinWidth);
    pnlKetQua->setMaximumWidth(kResultPanelWidth);
    pnlKetQua->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    outer->addWidget(pnlKetQua, 0, 2);
    auto* rightGrid = new QGridLayout(right);
    rightGrid->setContentsMargins(0, 0, 0, 0);
    rightGrid->setSpacing(0);
    rightGrid->setRowStretch(2, 1);

    BuildQueryBar(right, rightGrid);
    BuildResultsBlock(right, rightGrid);
    // Number sets: the picks panel.
    pnlChonDan = new TPicksPanel(right);
    rightGrid->addWidget(pnlChonDan, 2, 0);
    mmChonDan = pnlChonDan->mmChonDan;
    mmDanLay = pnlChonDan->mmDanLay;
    mmDanLoai = pnlChonDan->mmDanLoai;
    btnSaoChepLay = pnlChonDan->btnSaoChepLay;
    btnSaoChepLoai = pnlChonDan->btnSaoChepLoai;
    chkMoiSoMotDong = pnlChonDan->chkMoiSoMotDong;

    BuildStatusBar(outer);

    ConnectControls();
    SetTabOrder();

    FitToScreen(this, kClientWidth, kClientHeight);
    CentreOnScreen(this);
}

// The query bar over the results: the date, the look-back, the positions and the buttons.
void TfrmThongKe::BuildQueryBar(QWidget* right, QGridLayout* rightGrid)
{
    // Query bar: 85 | 115 | 145 | 60 | rest, two rows of equal height.
    auto* query = new QWidget(right);
    query->setFixedHeight(kQueryBarHeight);
    rightGrid->addWidget(query, 0, 0);
    auto* q = new QGridLayout(query);
    q->setContentsMargins(0, 0, 0, 0);
    q->setSpacing(0);
    q->setColumnStretch(4, 1);
    q->setRowStretch(0, 1);
    q->setRowStretch(1, 1);

    lblNgayTK = MakeLabel(query, "lblNgayTK", QStringLiteral("Chọn Ngày: "));
    lblNgayTK->setFixedWidth(85);
    q->addWidget(lblNgayTK, 0, 0);

    dtpNgayTK = new TDateField(query);
    dtpNgayTK->setObjectName(QStringLiteral("dtpNgayTK"));
    SetUpDatePicker(dtpNgayTK);
    dtpNgayTK->setFixedWidth(115);
    q->addWidget(dtpNgayTK, 0, 1);

    lblSoNgayTK = MakeLabel(query, "lblSoNgayTK", QStringLiteral("Số Ngày Thống Kê: "));
    lblSoNgayTK->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblSoNgayTK->setFixedWidth(145);
    q->addWidget(lblSoNgayTK, 0, 2);

    edtSoNgayTK = new QLineEdit(query);
    edtSoNgayTK->setObjectName(QStringLiteral("edtSoNgayTK"));
    edtSoNgayTK->setFixedWidth(60);
    q->addWidget(edtSoNgayTK, 0, 3);

    btnThongKe = new QPushButton(QStringLiteral("Thống Kê"), query);
    btnThongKe->setObjectName(QStringLiteral("btnThongKe"));
    btnThongKe->setStyleSheet(QStringLiteral("QPushButton { font-weight: bold; color: #8A2BE2; }"));
    btnCapNhat = new QPushButton(QStringLiteral("Cập Nhật"), query);
    btnCapNhat->setObjectName(QStringLiteral("btnCapNhat"));
    btnCapNhat->setToolTip(QStringLiteral("Tải các ngày RODA còn thiếu (Ctrl+U)"));
    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    buttons->addWidget(btnThongKe, 1);
    buttons->addWidget(btnCapNhat, 1);
    q->addLayout(buttons, 0, 4);

    lblViTri = MakeLabel(query, "lblViTri", QStringLiteral("Chọn Vị Trí: "));
    lblViTri->setFixedWidth(85);
    q->addWidget(lblViTri, 1, 0);

    edtChonViTri = new QLineEdit(query);
    edtChonViTri->setObjectName(QStringLiteral("edtChonViTri"));
    edtChonViTri->setToolTip(PositionFilterToolTip());
    lblViTri->setToolTip(edtChonViTri->toolTip());
    q->addWidget(edtChonViTri, 1, 1, 1, 4);
}

// The block of the four ratio grids with their titles, the result and the chance line under them.
void TfrmThongKe::BuildResultsBlock(QWidget* right, QGridLayout* rightGrid)
{
    // Results block: 145 | 5 | 145 | 5 | 145 | 5 | 145 across, 30 | rest | 30 down.
    auto* results = new QWidget(right);
    results->setFixedHeight(kResultsBlockHeight);
    rightGrid->addWidget(results, 1, 0);
    auto* r = new QGridLayout(results);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(0);
    for (int c = 0; c < 7; ++c) {
        r->setColumnMinimumWidth(c, c % 2 == 0 ? 145 : 5);
    }
    r->setColumnStretch(7, 1); // what the seven columns leave stays empty at the right
    r->setRowMinimumHeight(0, 30);
    r->setRowMinimumHeight(2, 30);
    r->setRowStretch(1, 1);

    lblKQ = MakeLabel(results, "lblKQ", ToQString(kResultLabelUnknown));
    lblKQ->setStyleSheet(QStringLiteral("QLabel { color: #FF0000; font-weight: bold; }"));
    // The statistics' base day is named under the result, so that a chosen date after the newest stored day is
    // never silently read as that day.
    lblNgayCoSo = MakeLabel(results, "lblNgayCoSo", QString());
    QFont baseFont = ApplicationFont(12);
    lblNgayCoSo->setFont(baseFont);
    lblNgayCoSo->setStyleSheet(QStringLiteral("QLabel { color: #404040; }"));
    auto* kq = new QVBoxLayout();
    kq->setContentsMargins(0, 0, 0, 0);
    kq->setSpacing(0);
    kq->addWidget(lblKQ);
    kq->addWidget(lblNgayCoSo);
    lblKQ->setFixedWidth(145);
    lblNgayCoSo->setFixedWidth(145);
    r->addLayout(kq, 0, 0);

    lblTitle = MakeLabel(results, "lblTitle", QStringLiteral("KẾT QUẢ THỐNG KÊ"));
    QFont titleFont = ApplicationFont(20);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setStyleSheet(QStringLiteral("QLabel { color: #000080; }"));
    lblTitle->setAlignment(Qt::AlignCenter);
    lblTitle->setFixedWidth(295);
    r->addWidget(lblTitle, 0, 2, 1, 3);

    btnTestNguoc = new QPushButton(QStringLiteral("Test Ngược"), results);
    btnTestNguoc->setObjectName(QStringLiteral("btnTestNguoc"));
    btnTestNguoc->setFixedWidth(145);
    r->addWidget(btnTestNguoc, 0, 6);

    grDau = MakeGrid("grDau");
    grDuoi = MakeGrid("grDuoi");
    grTong = MakeGrid("grTong");
    grCham = MakeGrid("grCham");
    int column = 0;
    for (QTableView* grid : {grDau, grDuoi, grTong, grCham}) {
        grid->setParent(results);
        grid->setFixedWidth(145);
        r->addWidget(grid, 1, column);
        column += 2;
    }

    lblKQThongKe = MakeLabel(results, "lblKQThongKe", QString());
    QFont summaryFont = ApplicationFont(17);
    summaryFont.setItalic(true);
    lblKQThongKe->setFont(summaryFont);
    lblKQThongKe->setStyleSheet(QStringLiteral("QLabel { color: #A52A2A; }"));
    lblKQThongKe->setFixedWidth(4 * 145 + 3 * 5);
    r->addWidget(lblKQThongKe, 2, 0, 1, 7);

    // What the ratios above are worth: their sample and what a fair draw makes of the best of ten digits.
    lblMayRui = MakeLabel(results, "lblMayRui", QString());
    lblMayRui->setFont(ApplicationFont(11));
    lblMayRui->setStyleSheet(QStringLiteral("QLabel { color: #404040; }"));
    lblMayRui->setWordWrap(true);
    lblMayRui->setFixedWidth(4 * 145 + 3 * 5);
    r->addWidget(lblMayRui, 3, 0, 1, 7);
    r->setRowMinimumHeight(3, 30);
}

// The status bar along the bottom: the fixed panel, the status line, "Dừng" and the other windows' buttons.
void TfrmThongKe::BuildStatusBar(QGridLayout* outer)
{
    // Status bar: a fixed 260 px panel, then the status line (50 px at least; it takes the rest of the bar).
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(kStatusBarHeight);
    StatusPanel0 = MakeLabel(StatusBar1, "StatusPanel0", kFixedStatusText);
    StatusPanel0->setFixedWidth(260);
    StatusPanel1 = MakeLabel(StatusBar1, "StatusPanel1", QStringLiteral("RODA"));
    StatusPanel1->setToolTip(QStringLiteral("RODA: bảng kết quả xổ số miền Bắc đã lưu (RODA.db)"));
    StatusPanel1->setMinimumWidth(50);
    // A long status text must not widen the window.
    StatusPanel1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1, 1);
    btnDung = new QPushButton(QStringLiteral("Dừng"), StatusBar1);
    btnDung->setObjectName(QStringLiteral("btnDung"));
    btnDung->setToolTip(QStringLiteral("Dừng tải; các ngày đã tải được giữ lại"));
    btnDung->setFixedHeight(kStatusBarHeight - 4);
    btnDung->setVisible(false);
    StatusBar1->addPermanentWidget(btnDung);
    // The lô tables' window, in the status bar: the classic layout above has no room to spare.
    auto* btnThongKeLo = new QPushButton(QStringLiteral("Thống Kê Lô"), StatusBar1);
    btnThongKeLo->setObjectName(QStringLiteral("btnThongKeLo"));
    btnThongKeLo->setFixedHeight(kStatusBarHeight - 4);
    StatusBar1->addPermanentWidget(btnThongKeLo);
    connect(btnThongKeLo, &QPushButton::clicked, this, [this] {
        OpenThongKeLo(this, MemoryManager(), FromQDate(dtpNgayTK->date()),
                      ParseLookBack(edtSoNgayTK->text().toStdString()));
    });
    auto* btnSoiCau = new QPushButton(QStringLiteral("Soi Cầu"), StatusBar1);
    btnSoiCau->setObjectName(QStringLiteral("btnSoiCau"));
    StatusBar1->addPermanentWidget(btnSoiCau);
    connect(btnSoiCau, &QPushButton::clicked, this, [this] { OpenSoiCauWindow(this, MemoryManager(), dtpNgayTK); });
    auto* btnTaoDan = new QPushButton(QStringLiteral("Tạo Dàn"), StatusBar1);
    btnTaoDan->setObjectName(QStringLiteral("btnTaoDan"));
    btnTaoDan->setToolTip(
        QStringLiteral("Tạo dàn số từ đầu, đuôi, tổng, chạm, bộ, kép, chẵn/lẻ, to/nhỏ; chơi thử dàn"));
    StatusBar1->addPermanentWidget(btnTaoDan);
    connect(btnTaoDan, &QPushButton::clicked, this, [this] { OpenTaoDan(this, MemoryManager()); });
    outer->addWidget(StatusBar1, 1, 0, 1, 3);
}

// What the controls do, and the keys of the window.
void TfrmThongKe::ConnectControls()
{
    // Design-time bindings (the double-click of the ratio grids is bound at start-up).
    connect(btnThongKe, &QPushButton::clicked, this, &TfrmThongKe::btnThongKeClick);
    connect(btnCapNhat, &QPushButton::clicked, this, &TfrmThongKe::btnCapNhatClick);
    connect(btnDung, &QPushButton::clicked, this, &TfrmThongKe::btnDungClick);
    auto* capNhat = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_U), this);
    connect(capNhat, &QShortcut::activated, this, [this] {
        if (btnCapNhat->isEnabled()) {
            btnCapNhatClick();
        }
    });
    connect(btnTestNguoc, &QPushButton::clicked, this, &TfrmThongKe::btnTestNguocClick);
    connect(edtChonViTri, &QLineEdit::textChanged, this, &TfrmThongKe::edtChonViTriChange);
    // The result sheet marks the typed positions as soon as they are typed; a click on one of its digits toggles
    // that position in the list, which the filter then applies as if typed.
    connect(edtChonViTri, &QLineEdit::textChanged, this,
            [this](const QString& text) { pnlKetQua->SetChosenPositions(ListedPositions(text.toStdString())); });
    connect(pnlKetQua, &TKetQuaPanel::PositionClicked, this, [this](int position) {
        edtChonViTri->setText(ToQString(TogglePosition(edtChonViTri->text().toStdString(), position)));
    });
    connect(pnlChonDan, &TPicksPanel::PicksChanged, this, &TfrmThongKe::MarkPicks);
    connect(pnlChonDan, &TPicksPanel::Status, this, &TfrmThongKe::SetStatus);
    // Enter or Space on a ratio row picks it, as a double-click does.
    for (QTableView* grid : {grDau, grDuoi, grTong, grCham}) {
        grid->installEventFilter(this);
    }
    // Enter in the query's fields runs the statistics; the other inputs of the window recompute as they change.
    TWindowKeys keys;
    keys.Enter = {{dtpNgayTK->parentWidget(), btnThongKe}};
    keys.EscapeCloses = false;
    SetUpWindowKeys(this, keys);
}

void TfrmThongKe::SetTabOrder()
{
    // The layout's order: the left column, then the right column top to bottom, left to right in each row.
    const QWidget* chain[] = {grViTri,      dtpNgayTK, edtSoNgayTK,   btnThongKe,      btnCapNhat,    edtChonViTri,
                              btnTestNguoc, grDau,     grDuoi,        grTong,          grCham,        mmChonDan,
                              mmDanLay,     mmDanLoai, btnSaoChepLay, chkMoiSoMotDong, btnSaoChepLoai};
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i) {
        setTabOrder(const_cast<QWidget*>(chain[i]), const_cast<QWidget*>(chain[i + 1]));
    }
    dtpNgayTK->setFocus();
}

void TfrmThongKe::CreateMemTables()
{
    FMemTableViTri = MakeViTriTable();
    FMemTableDau = MakeRatioTable(ToQString(kKindNames[KindHead]));
    FMemTableDuoi = MakeRatioTable(ToQString(kKindNames[KindTail]));
    FMemTableTong = MakeRatioTable(ToQString(kKindNames[KindSum]));
    FMemTableCham = MakeRatioTable(ToQString(kKindNames[KindTouch]));
    BindTable(grViTri, FMemTableViTri.get());
    for (int kind = 0; kind < kKindCount; ++kind) {
        BindTable(RatioGrid(kind), RatioTable(kind));
        // A row's sample and chance: the grid ranks lowest first, so the row's rank from the top is counted from
        // the ratios now shown.
        RatioTable(kind)->SetRowToolTip([this, kind](const TRatioRow& row) {
            const auto& shown = RatioTable(kind)->Shown();
            const int higher = static_cast<int>(std::count_if(shown.begin(), shown.end(), [&](const TRatioRow& other) {
                return other.TyLe > row.TyLe || (other.TyLe == row.TyLe && other.GiaTri > row.GiaTri);
            }));
            return ToQString(FormatRatioRowTip(FRatioChance, kind, higher + 1, row.TyLe));
        });
    }
}

} // namespace morvanel

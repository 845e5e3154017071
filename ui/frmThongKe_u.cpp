/*
 * The main statistics window: it builds a fixed layout, opens RODA.db, runs a start-up update
 * check and loads the rows into a memory manager. Thống Kê computes statistics for the chosen date
 * and look-back and fills the position table, whose model keeps all rows plus the filtered ones
 * shown. The debounced position filter narrows the shown rows, and the ratio tables are recomputed
 * from them. Picking ratio rows writes the pick memo, whose text yields the take and exclude sets
 * and the marks in the ratio grids. Update and load callbacks report through the status line.
 */
#include "ui/frmThongKe_u.h"

#include "ui/frmTanSuat_u.h"

#include "stats/BackTestRun.h"
#include "data/DataFolder.h"
#include "ui/DateField.h"
#include "stats/FullResult.h"
#include "stats/Gan.h"
#include "ui/ThongKeLo.h"
#include "data/KQXSRecord.h"
#include "ui/KetQuaPanel.h"
#include "ui/MessageBox.h"
#include "stats/NumberList.h"
#include "stats/Positions.h"
#include "ui/QtDispatcher.h"
#include "ui/QtSupport.h"
#include "ui/SoiCau.h"
#include "data/RodaTable.h"
#include "data/TextFormat.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>
#include <span>
#include <thread>

namespace morvanel {

namespace {

// The classic window's 986 pixels, and the day's result panel beside them.
constexpr int kResultPanelWidth = 330;
// The fixed window width is 986 + 330 = 1316 pixels.
constexpr int kClientWidth = 986 + kResultPanelWidth;
constexpr int kClientHeight = 643;
constexpr int kLeftColumnWidth = 380;
constexpr int kStatusBarHeight = 25;
// The query bar's 60 pixels are split into two rows of 30.
constexpr int kQueryBarHeight = 60;
constexpr int kResultsBlockHeight = 380;
constexpr int kPickMemoWidth = 60;
// Each keystroke in the position field restarts this single-shot delay, so the filter runs once,
// 500 ms after the last keystroke.
constexpr int kFilterDelayMs = 500;
constexpr int kGridRowHeight = 24;
// The start-up wait: at most 300 polls, the seconds counter refreshed every 50 (a poll counts as 100 ms).
constexpr int kUpdateWaitPolls = 300;
constexpr int kUpdateStatusEveryPolls = 50;
// Ten 100 ms polls make a second: at poll 50 the status shows 5 seconds, and at the 300-poll cap
// it shows 30.
constexpr int kPollsPerSecond = 10;
constexpr std::chrono::milliseconds kUpdatePollInterval{100};

// The text of the left status panel, which never changes.
const QString kFixedStatusText = QStringLiteral("Thống kê theo vị trí - Morvanel");

QString IntText(int32_t value)
{
    return QString::number(value);
}

// A ratio as a numeric field shows it: the shortest decimal form of the stored double (17.5, 33.33, 0) with the
// locale's decimal separator.
QString RatioText(double value)
{
    // With 'g' and 15 significant digits the trailing zeros go: 17.5 stays 17.5, 0 shows 0 and
    // 33.33 stays 33.33; with a comma separator the last becomes 33,33.
    QString text = QString::number(value, 'g', 15);
    return text.replace(QLatin1Char('.'), ToQString(FormatSettings().DecimalSeparator));
}

// The cell lambdas are listed in column order, because the model picks a cell's text by its column
// index; only the Ra column is left-aligned.
std::unique_ptr<TViTriTableModel> MakeViTriTable()
{
    using C = TRowTableModelBase::TColumn;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    std::vector<C> columns{
        {"STT", "STT", 45, right}, {"ViTri", "Vị Trí", 50, right},
        {"So", "Số", 30, right},   {"XuatHien", "Xuất Hiện", 75, right},
        {"Ra", "Ra", 70, left},    {"SoLan", "Số Lần", 60, right},
    };
    std::vector<TViTriTableModel::TCellText> cells{
        [](const TViTriRow& r) { return IntText(r.STT); },  [](const TViTriRow& r) { return IntText(r.ViTri); },
        [](const TViTriRow& r) { return IntText(r.So); },   [](const TViTriRow& r) { return IntText(r.XuatHien); },
        [](const TViTriRow& r) { return ToQString(r.Ra); }, [](const TViTriRow& r) { return IntText(r.SoLan); },
    };
    return std::make_unique<TViTriTableModel>(std::move(columns), std::move(cells));
}

// Two columns: the value, titled with the kind name passed in, and its ratio.
std::unique_ptr<TRatioTableModel> MakeRatioTable(const QString& kindTitle)
{
    using C = TRowTableModelBase::TColumn;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    std::vector<C> columns{{"GiaTri", kindTitle, 45, right}, {"TyLe", "Tỷ Lệ", 60, right}};
    std::vector<TRatioTableModel::TCellText> cells{
        [](const TRatioRow& r) { return IntText(r.GiaTri); },
        [](const TRatioRow& r) { return RatioText(r.TyLe); },
    };
    return std::make_unique<TRatioTableModel>(std::move(columns), std::move(cells));
}

// Must run after setModel, since header sections exist only once the model reports its columns;
// each section then takes its column's width.
void BindTable(QTableView* grid, TRowTableModelBase* model)
{
    grid->setModel(model);
    const auto& columns = model->Columns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        grid->horizontalHeader()->resizeSection(static_cast<int>(c), columns[c].Width);
    }
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// A number list breaks between numbers only: Qt's line breaking keeps "05,15,25" together as one number and
// would cut it anywhere, so the shown text carries a zero-width space after each comma. Copying strips it again.
constexpr QChar kBreakAfterComma(0x200B);

// Example: "05,15,25" becomes "05," then a zero-width space, then "15," then another, then "25".
QString WithBreaksBetweenNumbers(const std::string& text)
{
    QString shown = ToQString(text);
    shown.replace(QLatin1Char(','), QString(QLatin1Char(',')) + kBreakAfterComma);
    return shown;
}

class TNumberListEdit : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    // Copy and drag produce plain text only, with the zero-width spaces removed, so a pasted list
    // is the plain comma list.
    QMimeData* createMimeDataFromSelection() const override
    {
        auto* data = new QMimeData;
        data->setText(textCursor().selection().toPlainText().remove(kBreakAfterComma));
        return data;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Construction, layout

TfrmThongKe::TfrmThongKe(TThongKeOptions options, QWidget* parent) : QWidget(parent), FOptions(std::move(options))
{
    // Options may leave out the folder and the clock; the program's folder and the shared Today()
    // are used instead.
    if (FOptions.ExeDir.empty()) {
        FOptions.ExeDir = ProgramFolder();
    }
    if (!FOptions.Today) {
        FOptions.Today = [] { return Today(); };
    }
    // The order matters: FormCreate needs the controls and creates FFilterTimer, and
    // RestoreSettings stops that timer after restoring the position text, since setting that text
    // starts it.
    BuildControls();
    FormCreate();
    RestoreSettings();
}

TfrmThongKe::~TfrmThongKe()
{
    // Teardown runs in FormDestroy's own order, not in member destruction order, so grids drop
    // their models and background work stops before the store goes.
    FormDestroy();
}

QTableView* TfrmThongKe::MakeGrid(const char* name)
{
    auto* grid = new QTableView(this);
    grid->setObjectName(QLatin1String(name));
    // Shared row-grid setup; a minimum section of 1 pixel lets the narrow widths in the column
    // lists take effect.
    SetUpRowGrid(grid, kGridRowHeight);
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
    outer->setRowStretch(0, 1);
    outer->setRowMinimumHeight(1, kStatusBarHeight);

    grViTri = MakeGrid("grViTri");
    grViTri->setFixedWidth(kLeftColumnWidth);
    outer->addWidget(grViTri, 0, 0);

    auto* right = new QWidget(this);
    outer->addWidget(right, 0, 1);

    // The result panel is the outer grid's third column, to the right of the query and results
    // area.
    pnlKetQua = new TKetQuaPanel(this);
    pnlKetQua->setFixedWidth(kResultPanelWidth);
    outer->addWidget(pnlKetQua, 0, 2);
    auto* rightGrid = new QGridLayout(right);
    rightGrid->setContentsMargins(0, 0, 0, 0);
    rightGrid->setSpacing(0);
    // Row 2, the number sets, takes all the spare height; the query bar and the results block have
    // fixed heights.
    rightGrid->setRowStretch(2, 1);

    // Query bar: 85 | 115 | 145 | 60 | rest, two rows of equal height.
    auto* query = new QWidget(right);
    query->setFixedHeight(kQueryBarHeight);
    rightGrid->addWidget(query, 0, 0);
    auto* q = new QGridLayout(query);
    q->setContentsMargins(0, 0, 0, 0);
    q->setSpacing(0);
    // Column 4, which holds the two buttons, takes the bar's spare width.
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
    // The position field spans columns 1 to 4 of the second row.
    q->addWidget(edtChonViTri, 1, 1, 1, 4);

    // Results block: 145 | 5 | 145 | 5 | 145 | 5 | 145 across, 30 | rest | 30 down.
    auto* results = new QWidget(right);
    results->setFixedHeight(kResultsBlockHeight);
    rightGrid->addWidget(results, 1, 0);
    auto* r = new QGridLayout(results);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(0);
    // Even columns 0, 2, 4 and 6 are 145 pixels for grids and labels, and odd ones are 5-pixel
    // gaps: 4 × 145 + 3 × 5 = 595 pixels.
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
    // The title spans columns 2 to 4: 145 + 5 + 145 = 295 pixels, its fixed width.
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
    // MakeGrid parents each grid to the window; setParent moves it into the results block, and the
    // grids go in columns 0, 2, 4 and 6 of the middle row.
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
    // 595 pixels, the span of all seven columns.
    lblKQThongKe->setFixedWidth(4 * 145 + 3 * 5);
    r->addWidget(lblKQThongKe, 2, 0, 1, 7);

    // Number sets: 60 | half | half.
    auto* sets = new QWidget(right);
    rightGrid->addWidget(sets, 2, 0);
    auto* s = new QGridLayout(sets);
    s->setContentsMargins(0, 0, 0, 0);
    s->setSpacing(0);
    s->setColumnStretch(1, 1);
    s->setColumnStretch(2, 1);

    mmChonDan = new QPlainTextEdit(sets);
    mmChonDan->setObjectName(QStringLiteral("mmChonDan"));
    mmChonDan->setFixedWidth(kPickMemoWidth);
    s->addWidget(mmChonDan, 0, 0);
    // The two set memos are read-only and copy without the break characters; the pick memo above
    // is editable, and each edit to it rebuilds the sets.
    mmDanLay = new TNumberListEdit(sets);
    mmDanLay->setObjectName(QStringLiteral("mmDanLay"));
    mmDanLay->setReadOnly(true);
    s->addWidget(mmDanLay, 0, 1);
    mmDanLoai = new TNumberListEdit(sets);
    mmDanLoai->setObjectName(QStringLiteral("mmDanLoai"));
    mmDanLoai->setReadOnly(true);
    s->addWidget(mmDanLoai, 0, 2);
    s->setRowStretch(0, 1);

    btnSaoChepLay = new QPushButton(QStringLiteral("Sao chép"), sets);
    btnSaoChepLay->setObjectName(QStringLiteral("btnSaoChepLay"));
    btnSaoChepLay->setToolTip(QStringLiteral("Sao chép các số của Dàn Lấy"));
    btnSaoChepLoai = new QPushButton(QStringLiteral("Sao chép"), sets);
    btnSaoChepLoai->setObjectName(QStringLiteral("btnSaoChepLoai"));
    btnSaoChepLoai->setToolTip(QStringLiteral("Sao chép các số của Dàn Loại"));
    chkMoiSoMotDong = new QCheckBox(QStringLiteral("Mỗi số một dòng"), sets);
    chkMoiSoMotDong->setObjectName(QStringLiteral("chkMoiSoMotDong"));
    auto* copyLay = new QHBoxLayout();
    copyLay->setContentsMargins(2, 1, 2, 1);
    copyLay->addWidget(btnSaoChepLay);
    copyLay->addWidget(chkMoiSoMotDong);
    copyLay->addStretch(1);
    s->addLayout(copyLay, 1, 1);
    auto* copyLoai = new QHBoxLayout();
    copyLoai->setContentsMargins(2, 1, 2, 1);
    copyLoai->addWidget(btnSaoChepLoai);
    copyLoai->addStretch(1);
    s->addLayout(copyLoai, 1, 2);

    // Status bar: a fixed 260 px panel, then the status line (50 px at least; it takes the rest of the bar).
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(kStatusBarHeight);
    StatusPanel0 = MakeLabel(StatusBar1, "StatusPanel0", kFixedStatusText);
    StatusPanel0->setFixedWidth(260);
    StatusPanel1 = MakeLabel(StatusBar1, "StatusPanel1", QStringLiteral("RODA"));
    StatusPanel1->setMinimumWidth(50);
    // A long status text must not widen the window.
    StatusPanel1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1, 1);
    // The lô tables' window, in the status bar: the classic layout above has no room to spare.
    auto* btnThongKeLo = new QPushButton(QStringLiteral("Thống Kê Lô"), StatusBar1);
    btnThongKeLo->setObjectName(QStringLiteral("btnThongKeLo"));
    btnThongKeLo->setFixedHeight(kStatusBarHeight - 2);
    StatusBar1->addPermanentWidget(btnThongKeLo);
    // FMemoryManager is read at click time, because it is created only later, in FormCreate; the
    // date and look-back are also read at that moment.
    connect(btnThongKeLo, &QPushButton::clicked, this, [this] {
        OpenThongKeLo(this, FMemoryManager.get(), FromQDate(dtpNgayTK->date()),
                      ParseLookBack(edtSoNgayTK->text().toStdString()));
    });
    outer->addWidget(StatusBar1, 1, 0, 1, 3);

    // Design-time bindings (the double-click of the ratio grids is bound at start-up).
    connect(btnThongKe, &QPushButton::clicked, this, &TfrmThongKe::btnThongKeClick);
    connect(btnCapNhat, &QPushButton::clicked, this, &TfrmThongKe::btnCapNhatClick);
    // The shortcut follows the button's enabled state, so Ctrl+U cannot start an update while the
    // button is disabled.
    auto* capNhat = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_U), this);
    connect(capNhat, &QShortcut::activated, this, [this] {
        if (btnCapNhat->isEnabled()) {
            btnCapNhatClick();
        }
    });
    connect(btnTestNguoc, &QPushButton::clicked, this, &TfrmThongKe::btnTestNguocClick);
    auto* btnSoiCau = new QPushButton(QStringLiteral("Soi Cầu"), StatusBar1);
    btnSoiCau->setObjectName(QStringLiteral("btnSoiCau"));
    StatusBar1->addPermanentWidget(btnSoiCau);
    // The Soi Cầu window receives the date field itself, not a copy of its date.
    connect(btnSoiCau, &QPushButton::clicked, this,
            [this] { OpenSoiCauWindow(this, FMemoryManager.get(), dtpNgayTK); });
    connect(edtChonViTri, &QLineEdit::textChanged, this, &TfrmThongKe::edtChonViTriChange);
    connect(mmChonDan, &QPlainTextEdit::textChanged, this, &TfrmThongKe::mmChonDanChange);
    connect(btnSaoChepLay, &QPushButton::clicked, this, [this] { CopyNumberSet(true); });
    connect(btnSaoChepLoai, &QPushButton::clicked, this, [this] { CopyNumberSet(false); });
    // Enter or Space on a ratio row picks it, as a double-click does.
    for (QTableView* grid : {grDau, grDuoi, grTong, grCham}) {
        grid->installEventFilter(this);
    }
    // Enter in the date, look-back or position field runs the statistics through eventFilter.
    for (QObject* edit :
         {static_cast<QObject*>(dtpNgayTK), static_cast<QObject*>(edtSoNgayTK), static_cast<QObject*>(edtChonViTri)}) {
        edit->installEventFilter(this);
    }
    SetTabOrder();

    resize(kClientWidth, kClientHeight);
    CentreOnScreen(this);
}

void TfrmThongKe::SetTabOrder()
{
    // The layout's order: the left column, then the right column top to bottom, left to right in each row.
    const QWidget* chain[] = {grViTri,      dtpNgayTK, edtSoNgayTK,   btnThongKe,      btnCapNhat,    edtChonViTri,
                              btnTestNguoc, grDau,     grDuoi,        grTong,          grCham,        mmChonDan,
                              mmDanLay,     mmDanLoai, btnSaoChepLay, chkMoiSoMotDong, btnSaoChepLoai};
    // Each widget is linked to the next, so Tab walks the list in order; focus starts in the date
    // field.
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i) {
        setTabOrder(const_cast<QWidget*>(chain[i]), const_cast<QWidget*>(chain[i + 1]));
    }
    dtpNgayTK->setFocus();
}

bool TfrmThongKe::eventFilter(QObject* watched, QEvent* event)
{
    // KindOfGrid is non-negative only for the four ratio grids; the positions grid is never
    // watched.
    if (event->type() == QEvent::KeyPress && KindOfGrid(watched) >= 0) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            RatioGridDblClick(static_cast<QTableView*>(watched));
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress &&
        (watched == dtpNgayTK || watched == edtSoNgayTK || watched == edtChonViTri)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A date typed but not yet committed counts, as it would on leaving the field.
            static_cast<TDateField*>(dtpNgayTK)->FinishTyping();
            // Commits text still being edited in the date field's spin part before btnThongKeClick
            // reads the date.
            dtpNgayTK->interpretText();
            btnThongKeClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------------
// Status line, pumping, errors

QString TfrmThongKe::StatusText() const
{
    return StatusPanel1->text();
}

// Each status change is also passed to OnStatus, when it is set, so a caller embedding the window
// sees the same text.
void TfrmThongKe::SetStatus(const QString& text)
{
    StatusPanel1->setText(text);
    if (FOptions.OnStatus) {
        FOptions.OnStatus(text);
    }
}

// Lets the window repaint between start-up steps; queued events, including the updater's
// deliveries, are handled here too.
void TfrmThongKe::Pump()
{
    QCoreApplication::processEvents();
}

// Wraps the work of buttons and timers: a std::exception shows its message, anything else shows a
// generic one, and the window keeps running.
template <class F> void TfrmThongKe::Guarded(F&& body)
{
    // Errors must not travel through the event loop; they end here in a box, as an uncaught one would.
    try {
        body();
    } catch (const std::exception& e) {
        ShowMessage(ToQString(e.what()));
    } catch (...) {
        ShowMessage(QStringLiteral("Lỗi không xác định"));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Start-up and shutdown

void TfrmThongKe::FormCreate()
{
    // A std::exception from any step skips the steps after it; its message goes to the status line
    // and a box, and the window stays open with what was already set up.
    try {
        for (QTableView* grid : {grDau, grDuoi, grTong, grCham}) {
            connect(grid, &QTableView::doubleClicked, this, [this, grid](const QModelIndex& index) {
                grid->setCurrentIndex(index);
                RatioGridDblClick(grid);
            });
        }
        FSelected = TPicks{};

        FFilterTimer = new QTimer(this);
        FFilterTimer->setSingleShot(true);
        FFilterTimer->setInterval(kFilterDelayMs);
        connect(FFilterTimer, &QTimer::timeout, this, &TfrmThongKe::FilterTimerTick);

        // The defaults are set before RestoreSettings runs, which may replace the look-back and
        // position text but not the date.
        dtpNgayTK->setDate(ToQDate(FOptions.Today()));
        edtSoNgayTK->setText(QString::number(kDefaultLookBack));
        FUpdateCompleted = false;

        SetStatus(QStringLiteral("Bắt đầu khởi tạo..."));
        Pump();

        SetStatus(QStringLiteral("Đang kết nối database..."));
        Pump();
        ConnectDatabase();

        SetStatus(QStringLiteral("Đang khởi tạo memory manager..."));
        Pump();
        // The manager is created even when ConnectDatabase did not open the file, so later code
        // can rely on it being present.
        FMemoryManager = std::make_unique<TKQXSMemoryManager>(FConnection);
        FMemoryManager->OnLoadProgress = [this](int32_t current, int32_t total, const std::string& message) {
            HandleLoadProgress(current, total, message);
        };
        FMemoryManager->OnLoadComplete = [this](bool success, int32_t loaded, const std::string& message) {
            HandleLoadComplete(success, loaded, message);
        };
        // Lets long loads keep the window responsive.
        FMemoryManager->OnPump = [] { QCoreApplication::processEvents(); };

        SetStatus(QStringLiteral("Đang kiểm tra cập nhật RODA..."));
        Pump();
        // The check runs before the load, so days stored during the wait are part of the first
        // load.
        RunStartupUpdateCheck();

        SetStatus(QStringLiteral("Đang load dữ liệu RODA..."));
        Pump();
        FMemoryManager->LoadFromDatabase();

        // The tables start empty; only Thống Kê fills them.
        CreateMemTables();
    } catch (const std::exception& e) {
        const QString message = ToQString(e.what());
        SetStatus(QStringLiteral("Lỗi khởi tạo: ") + message);
        ShowMessage(QStringLiteral("Lỗi khởi tạo form: ") + message);
    }
}

void TfrmThongKe::RunStartupUpdateCheck()
{
    // Skipped entirely unless the options turn the check on.
    if (!FOptions.UpdateCheck) {
        return;
    }
    try {
        EnsureUpdater();
        // Completes on this thread before returning when nothing is missing; otherwise the completion is
        // delivered during one of the pumps below.
        FDAVARurezav->UpdateMissingDates();

        // SkipUpdateWait is optional; without it the wait ends only on completion or at the poll
        // cap.
        const auto skipped = [this] { return FOptions.SkipUpdateWait && FOptions.SkipUpdateWait(); };
        int t = 0;
        // UpdateSleep, when given, replaces the real sleep, so the wait can be driven without real
        // time passing.
        while (!FUpdateCompleted && t < kUpdateWaitPolls && !skipped()) {
            Pump();
            // Checked again after the pump, because handling the pumped events can itself ask to
            // skip.
            if (skipped()) {
                break;
            }
            if (FOptions.UpdateSleep) {
                FOptions.UpdateSleep(kUpdatePollInterval);
            } else {
                std::this_thread::sleep_for(kUpdatePollInterval);
            }
            ++t;
            // t % 50 == 0 at t = 50, 100 … 300, and t / 10 gives 5, 10 … 30 seconds.
            if (t % kUpdateStatusEveryPolls == 0) {
                SetStatus(QStringLiteral("Kiểm tra cập nhật... (%1 giây)").arg(t / kPollsPerSecond));
                Pump();
            }
        }
        // There are three outcomes: completed (the status is already set by HandleUpdateComplete),
        // skipped, or timed out.
        if (!FUpdateCompleted && skipped()) {
            // The user would rather work on what is stored: the download goes on, and its days are loaded when
            // it ends.
            FReloadOnComplete = true;
            btnCapNhat->setEnabled(false);
            SetStatus(QStringLiteral("Bỏ qua chờ cập nhật; RODA tiếp tục tải trong nền"));
            Pump();
        } else if (!FUpdateCompleted) {
            // The task stops between days; what it already queued is still written. Its completion, if it
            // comes, is handled in a later pump and does not reload the store.
            FDAVARurezav->CancelUpdate();
            SetStatus(QStringLiteral("Cập nhật RODA bị timeout"));
            Pump();
        }
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Lỗi cập nhật RODA: ") + ToQString(e.what()));
        Pump();
    } catch (...) {
        SetStatus(QStringLiteral("Lỗi cập nhật RODA: Lỗi không xác định"));
        Pump();
    }
}

// Delivered when an update ends, whether it started at start-up or from Cập Nhật; FUpdateCompleted
// ends the start-up wait loop.
void TfrmThongKe::HandleUpdateComplete(bool ASuccess, int32_t AProcessedCount, const std::string& AMessage)
{
    FUpdateCompleted = true;
    if (!ASuccess) {
        SetStatus(QStringLiteral("Lỗi cập nhật: ") + ToQString(AMessage) + QStringLiteral(" (xem DAVARurezav.log)"));
    } else {
        // The completion counts the days committed to RODA; the report lists the days that failed.
        const TUpdateReport report = FDAVARurezav ? FDAVARurezav->LastReport() : TUpdateReport{};
        const auto failed = static_cast<int>(report.Failed.size());
        // Example: 0 days and 0 failures give the ready message; 3 days with 1 failure give "3
        // days" followed by the 1-failure note.
        if (AProcessedCount <= 0 && failed == 0) {
            SetStatus(QStringLiteral("Dữ liệu RODA đã sẵn sàng"));
        } else {
            QString text = QStringLiteral("Đã cập nhật %1 ngày RODA mới").arg(AProcessedCount);
            if (failed > 0) {
                text += QStringLiteral(" (%1 ngày lỗi, xem DAVARurezav.log)").arg(failed);
            }
            SetStatus(text);
        }
    }
    // Re-enabled for every outcome, failures included.
    btnCapNhat->setEnabled(true);
    if (FReloadOnComplete) {
        FReloadOnComplete = false;
        // Reloaded once the delivery has returned, so the update task is not kept waiting through the load.
        QTimer::singleShot(0, this, [this] { ReloadAfterUpdate(); });
    }
    Pump();
}

void TfrmThongKe::EnsureUpdater()
{
    // The dispatcher and the updater are made once and reused by later clicks; the dispatcher
    // comes first because the updater is built with it.
    if (!FDispatcher) {
        FDispatcher = std::make_shared<TQtDispatcher>();
    }
    if (FDAVARurezav) {
        return;
    }
    TUpdaterEnvironment environment;
    environment.Directory = FOptions.ExeDir;
    environment.Clock = FOptions.UpdaterClock;
    environment.CancelWait = FOptions.UpdateCancelWait;
    // Without RODA.db the connection is null; the check runs all the same and finds nothing it could store.
    FDAVARurezav = std::make_unique<TKQXSAutoUpdater>(FConnection, FDispatcher, std::move(environment));
    FDAVARurezav->SetOnComplete([this](bool ASuccess, int32_t AProcessedCount, const std::string& AMessage) {
        HandleUpdateComplete(ASuccess, AProcessedCount, AMessage);
    });
}

void TfrmThongKe::btnCapNhatClick()
{
    Guarded([this] {
        EnsureUpdater();
        // A click while a download runs does nothing, so a second download is never started.
        if (FDAVARurezav->IsUpdateRunning()) {
            return;
        }
        // Stays disabled until HandleUpdateComplete; FReloadOnComplete makes that completion
        // reload the store.
        btnCapNhat->setEnabled(false);
        FUpdateCompleted = false;
        FReloadOnComplete = true;
        // Set again on each click, replacing any earlier callback; a zero current date is left out
        // of the text.
        FDAVARurezav->SetOnProgress(
            [this](TDateValue ACurrentDate, int32_t AProcessed, int32_t ATotal, const std::string&) {
                QString text = QStringLiteral("Đang cập nhật RODA: %1/%2").arg(AProcessed).arg(ATotal);
                if (ACurrentDate > 0) {
                    text += QStringLiteral(" (%1)").arg(ToQString(FormatDateDMY(ACurrentDate)));
                }
                SetStatus(text);
            });
        SetStatus(QStringLiteral("Đang cập nhật RODA..."));
        // Completes before returning when nothing is missing; otherwise in the background, delivered by the
        // event loop.
        FDAVARurezav->UpdateMissingDates();
    });
}

void TfrmThongKe::ReloadAfterUpdate()
{
    if (!FMemoryManager) {
        return;
    }
    // The load overwrites the status line with its progress, so the update's outcome text is kept
    // and put back at the end.
    const QString outcome = StatusText();
    FMemoryManager->LoadFromDatabase();
    // Statistics already shown are recomputed on the reloaded rows and the position filter is
    // applied again; before the first run there is nothing to refresh.
    if (FStatisticsShown) {
        CalculateStatistics();
        Guarded([this] { ApplyPositionFilter(); });
    }
    SetStatus(outcome);
}

void TfrmThongKe::ConnectDatabase()
{
    const std::filesystem::path path = FOptions.ExeDir / "RODA.db";
    std::error_code ec;
    // A missing file is only reported, and start-up goes on without a connection; a file that
    // fails to open is reported and rethrown, which ends FormCreate's steps.
    if (!std::filesystem::exists(path, ec)) {
        ShowMessage(QStringLiteral("Không tìm thấy file RODA.db"));
        return;
    }
    try {
        FConnection = TDBConnection::OpenExisting(path);
    } catch (const std::exception& e) {
        ShowMessage(QStringLiteral("Lỗi kết nối database: ") + ToQString(e.what()));
        throw;
    }
}

void TfrmThongKe::HandleLoadProgress(int32_t ACurrentRecord, int32_t ATotalRecords, const std::string& AMessage)
{
    // With no total, only the message shows; otherwise, for example, 1500 of 6000 shows 25.0
    // percent, with both counts grouped by FormatGrouped.
    if (ATotalRecords < 1) {
        SetStatus(ToQString(AMessage));
    } else {
        const double percent = static_cast<double>(ACurrentRecord) * 100.0 / static_cast<double>(ATotalRecords);
        SetStatus(QStringLiteral("Đang load: %1/%2 (%3%)")
                      .arg(ToQString(FormatGrouped(ACurrentRecord)), ToQString(FormatGrouped(ATotalRecords)),
                           ToQString(FormatFixed(percent, 1))));
    }
    Pump();
}

void TfrmThongKe::HandleLoadComplete(bool ASuccess, int32_t, const std::string&)
{
    SetStatus(ASuccess ? ToQString(FMemoryManager->GetStatusText()) : QStringLiteral("Load thất bại"));
    Pump();
}

void TfrmThongKe::CreateMemTables()
{
    // Makes fresh empty models and binds each to its grid; runs at start-up and, when start-up
    // stopped before it, from the first statistics run.
    FMemTableViTri = MakeViTriTable();
    FMemTableDau = MakeRatioTable(ToQString(kKindNames[KindHead]));
    FMemTableDuoi = MakeRatioTable(ToQString(kKindNames[KindTail]));
    FMemTableTong = MakeRatioTable(ToQString(kKindNames[KindSum]));
    FMemTableCham = MakeRatioTable(ToQString(kKindNames[KindTouch]));
    BindTable(grViTri, FMemTableViTri.get());
    for (int kind = 0; kind < kKindCount; ++kind) {
        BindTable(RatioGrid(kind), RatioTable(kind));
    }
}

void TfrmThongKe::FormDestroy()
{
    // The timer goes first, so a pending filter tick cannot fire into models that are about to be
    // freed.
    delete FFilterTimer;
    FFilterTimer = nullptr;

    // The grids let go of their tables before the tables go.
    for (QTableView* grid : {grViTri, grDau, grDuoi, grTong, grCham}) {
        grid->setModel(nullptr);
    }
    FMemTableViTri.reset();
    FMemTableDau.reset();
    FMemTableDuoi.reset();
    FMemTableTong.reset();
    FMemTableCham.reset();

    // The back-test window borrows the store: it goes first, so nothing can reach the store once it is freed.
    delete FfrmTanSuat;
    FfrmTanSuat = nullptr;

    // Background work that writes through the connection stops before the store and the connection go. The
    // dispatcher goes first: a task blocked in a delivery is let go (so the cancel below is not kept waiting for
    // a pump that will never come), and nothing it reports later reaches this window. The orchestrator's
    // destructor cancels the running update, waits for it within the cancel wait, writes DAVARurezav.ini and
    // flushes its writer; a task that outlives that wait keeps what it uses alive by itself.
    if (FDispatcher) {
        FDispatcher->Shutdown();
    }
    FDAVARurezav.reset();
    FMemoryManager.reset();
    if (FConnection && FConnection->IsOpen()) {
        FConnection->Close();
    }
    FConnection.reset();
}

// ---------------------------------------------------------------------------------------------------------------
// Statistics

void TfrmThongKe::btnThongKeClick()
{
    Guarded([this] {
        // Emptying the pick memo rebuilds the sets once; emptying the two set memos after it leaves all three
        // empty until the next pick.
        mmChonDan->clear();
        mmDanLay->clear();
        mmDanLoai->clear();
        FSets = TNumberSets{};
        FSelected = TPicks{};
        // Covers a start-up that stopped before the tables were made.
        if (!FMemTableViTri) {
            CreateMemTables();
        }
        CalculateStatistics();
        ApplyPositionFilter();
    });
}

void TfrmThongKe::CalculateStatistics()
{
    if (!FMemTableViTri) {
        CreateMemTables();
    }
    try {
        const std::span<const TKQXSOptimized> rows =
            FMemoryManager ? FMemoryManager->OptimizedRows() : std::span<const TKQXSOptimized>{};
        const std::string lookBackText = edtSoNgayTK->text().toStdString();
        const int lookBack = ParseLookBack(lookBackText);
        int typed = 0;
        // ParseLookBack picks the days to use; when the text is not blank but is not an integer,
        // the status names the fallback that was used.
        if (!TrimControl(lookBackText).empty() && !TryParseInt(lookBackText, typed)) {
            SetStatus(QStringLiteral("Số ngày thống kê \"%1\" không phải số: dùng %2 ngày")
                          .arg(edtSoNgayTK->text())
                          .arg(lookBack));
        }
        const TDateValue chosen = FromQDate(dtpNgayTK->date());
        TStatisticsResult result = morvanel::CalculateStatistics(rows, chosen, lookBack);
        // The day panels show even when the engine stops: they use its base index on success, or
        // otherwise the index FindBaseIndex gives for the chosen date, which may be negative.
        ShowDayPanels(rows, chosen, lookBack, result.Ok ? result.BaseIndex : FindBaseIndex(rows, chosen));
        if (!result.Ok) {
            ShowMessage(ToQString(result.StopMessage));
        } else {
            // From now on, a reload after an update recomputes the statistics.
            FStatisticsShown = true;
            lblKQ->setText(ToQString(result.ResultLabel));
            // The filter in force stays in force on the new rows.
            std::vector<TViTriRow> shown =
                FFilterPositions.empty() ? result.ViTri : VisibleRows(result.ViTri, FFilterPositions);
            // One model reset replaces all rows and the filtered view together.
            FMemTableViTri->SetRows(std::move(result.ViTri), std::move(shown));
            // These ratio tables come from the full result; ApplyPositionFilter, which
            // btnThongKeClick runs next, replaces them with ones computed from the shown rows.
            ShowRatioTables(result.Ratios);
        }
    } catch (const std::exception& e) {
        const QString message = ToQString(e.what());
        lblKQThongKe->setText(QStringLiteral("Lỗi thống kê: ") + message);
        ShowMessage(QStringLiteral("Lỗi khi thống kê: ") + message);
    }
    // Runs after an error too, so each grid that has rows has its first row current.
    MoveToFirstRows();
}

void TfrmThongKe::ShowDayPanels(std::span<const TKQXSOptimized> rows, TDateValue chosen, int lookBack, int baseIndex)
{
    // A negative index has two causes, told apart here: no rows at all, or no stored day before
    // the chosen date.
    if (baseIndex < 0) {
        const QString why =
            rows.empty() ? ToQString(kMsgNoStatisticsData)
                         : QStringLiteral("Không có ngày RODA nào trước %1").arg(ToQString(FormatDateDMY(chosen)));
        lblNgayCoSo->setText(QStringLiteral("Cơ sở: --"));
        pnlKetQua->ShowNoResult(why);
    } else {
        const TKQXSOptimized& base = rows[static_cast<std::size_t>(baseIndex)];
        lblNgayCoSo->setText(QStringLiteral("Cơ sở: %1").arg(ToQString(FormatDateDMY(base.Ngay))));
        lblNgayCoSo->setToolTip(
            QStringLiteral("Thống kê dựa trên các ngày đến %1").arg(ToQString(FormatDateDMY(base.Ngay))));
        pnlKetQua->ShowResult(FullResultOf(base));
    }
    // The callback keeps this run's date and look-back but reads the store only when it is called,
    // so it sees rows reloaded later.
    pnlKetQua->ShowGanOf([this, chosen, lookBack](int weekday) {
        const auto rows = FMemoryManager ? FMemoryManager->OptimizedRows() : std::span<const TKQXSOptimized>{};
        const TGanTable gan = ComputeGan(rows, chosen, lookBack, weekday);
        return std::make_pair(gan, ToQString(GanTitle(gan, rows)));
    });
    SyncThongKeLo(this, chosen, lookBack);
}

void TfrmThongKe::ShowRatioTables(const TKindRatioTables& ratios)
{
    for (int kind = 0; kind < kKindCount; ++kind) {
        // Each kind's table is sorted for display and copied into a new vector for its model.
        const TRatioTable sorted = SortedForDisplay(ratios[static_cast<std::size_t>(kind)]);
        RatioTable(kind)->SetRows(std::vector<TRatioRow>(sorted.begin(), sorted.end()));
    }
}

void TfrmThongKe::MoveToFirstRows()
{
    for (QTableView* grid : {grViTri, grDau, grDuoi, grTong, grCham}) {
        QAbstractItemModel* model = grid->model();
        if (model != nullptr && model->rowCount() > 0) {
            grid->setCurrentIndex(model->index(0, 0));
            grid->scrollToTop();
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Position filter

void TfrmThongKe::edtChonViTriChange()
{
    // stop() followed by start() resets the 500 ms countdown on every change.
    FFilterTimer->stop();
    FFilterTimer->start();
}

void TfrmThongKe::FilterTimerTick()
{
    FFilterTimer->stop();
    Guarded([this] { ApplyPositionFilter(); });
}

void TfrmThongKe::ApplyPositionFilter()
{
    // Nothing is filtered while the shown view is empty, as it is before the first statistics run.
    if (!FMemTableViTri || FMemTableViTri->Shown().empty()) {
        return;
    }
    const std::string text = edtChonViTri->text().toStdString();
    if (IsNoPositionList(text)) {
        // Blanks or separators alone name no position: every row shows, so a later edit can narrow it again.
        FFilterPositions.clear();
        FMemTableViTri->SetShown(FMemTableViTri->Rows());
    } else {
        std::vector<int> positions = ParsePositions(text); // throws before anything changes
        FMemTableViTri->SetShown(VisibleRows(FMemTableViTri->Rows(), positions));
        // The list is kept only after parsing succeeds, so CalculateStatistics applies the last
        // valid filter to new rows.
        FFilterPositions = std::move(positions);
    }
    // The summary line and the ratio tables are recomputed from the rows now shown.
    UpdateSelectionSummary();
}

void TfrmThongKe::UpdateSelectionSummary()
{
    if (!FMemTableViTri) {
        return;
    }
    const TSelectionSummary summary = morvanel::UpdateSelectionSummary(FMemTableViTri->Shown());
    lblKQThongKe->setText(ToQString(summary.Line));
    ShowRatioTables(summary.Ratios);
    // Each recomputed grid has its first row made current again.
    MoveToFirstRows();
}

// ---------------------------------------------------------------------------------------------------------------
// Picks and number sets

int TfrmThongKe::KindOfGrid(const QObject* grid) const
{
    if (grid == nullptr) {
        return -1;
    }
    if (grid == grDau) {
        return KindHead;
    }
    if (grid == grDuoi) {
        return KindTail;
    }
    if (grid == grTong) {
        return KindSum;
    }
    if (grid == grCham) {
        return KindTouch;
    }
    return -1;
}

TRatioTableModel* TfrmThongKe::RatioTable(int kind) const
{
    switch (kind) {
    case KindHead:
        return FMemTableDau.get();
    case KindTail:
        return FMemTableDuoi.get();
    case KindSum:
        return FMemTableTong.get();
    case KindTouch:
        return FMemTableCham.get();
    default:
        return nullptr;
    }
}

QTableView* TfrmThongKe::RatioGrid(int kind) const
{
    switch (kind) {
    case KindHead:
        return grDau;
    case KindTail:
        return grDuoi;
    case KindSum:
        return grTong;
    case KindTouch:
        return grCham;
    default:
        return nullptr;
    }
}

// Reached by a double-click, Enter or Space on a ratio grid; it acts on the grid's current row, in
// shown order.
void TfrmThongKe::RatioGridDblClick(QTableView* Sender)
{
    const int kind = KindOfGrid(Sender);
    const TRatioTableModel* table = RatioTable(kind);
    if (table == nullptr) {
        return;
    }
    const TRatioRow* row = table->ShownRow(Sender->currentIndex().row());
    if (row == nullptr) {
        return;
    }
    // For values 0 to 9, the first character of the decimal text is the digit itself.
    const char digit = std::to_string(row->GiaTri).front();
    std::string& pick = FSelected[static_cast<std::size_t>(kind)];
    // The kind's pick string is replaced by TogglePick's result for this digit, then the memo and
    // the sets are rebuilt from FSelected.
    pick = TogglePick(pick, digit);
    RefreshPickMemo();
    BuildNumberSets();
}

void TfrmThongKe::RefreshPickMemo()
{
    mmChonDan->setPlainText(ToQString(BuildPickMemo(FSelected)));
}

void TfrmThongKe::mmChonDanChange()
{
    // The sets follow the memo's text, so hand edits there count just as picks made in the grids
    // do.
    BuildNumberSets();
}

void TfrmThongKe::BuildNumberSets()
{
    FSets = morvanel::BuildNumberSets(mmChonDan->toPlainText().toStdString());
    mmDanLay->setPlainText(WithBreaksBetweenNumbers(FSets.DanLay));
    mmDanLoai->setPlainText(WithBreaksBetweenNumbers(FSets.DanLoai));
    // The digits the memo picks are marked in every row of their table, not only in the current one.
    for (int kind = 0; kind < kKindCount; ++kind) {
        if (TRatioTableModel* table = RatioTable(kind)) {
            const TDigitSet picked = FSets.Picks[static_cast<std::size_t>(kind)];
            // The lambda holds its own copy of the digit set, so marks stay as they are until the
            // next build; values outside 0 to 9 are never marked.
            table->SetMarked([picked](const TRatioRow& row) {
                return row.GiaTri >= 0 && row.GiaTri <= 9 && picked[static_cast<std::size_t>(row.GiaTri)];
            });
        }
    }
}

void TfrmThongKe::CopyNumberSet(bool take)
{
    // take selects TakeNumbers, otherwise ExcludeNumbers; the copied text is built from these
    // numbers, not from the memo's text.
    const std::vector<int>& numbers = take ? FSets.TakeNumbers : FSets.ExcludeNumbers;
    // The tick box chooses between one number per line and the list form.
    const QString text = ToQString(NumberListText(numbers, chkMoiSoMotDong->isChecked()));
    QGuiApplication::clipboard()->setText(text);
    SetStatus(QStringLiteral("Đã sao chép %1 số của %2")
                  .arg(static_cast<qulonglong>(numbers.size()))
                  .arg(ToQString(take ? kRuleTitleTake : kRuleTitleExclude)));
}

// ---------------------------------------------------------------------------------------------------------------
// Back-test

void TfrmThongKe::CreateBackTestWindow()
{
    // Created once and kept; it remembers its settings only when this window does.
    if (!FfrmTanSuat) {
        FfrmTanSuat = new TfrmTanSuat(this);
        if (FOptions.RememberSettings) {
            FfrmTanSuat->EnableSettings();
        }
    }
}

void TfrmThongKe::btnTestNguocClick()
{
    // The window is created only once rows are loaded; otherwise OpenBackTestWindow receives a
    // null window.
    if (!FfrmTanSuat && FMemoryManager && FMemoryManager->GetOptimizedCount() > 0) {
        CreateBackTestWindow();
    }
    OpenBackTestWindow(this, FfrmTanSuat, FMemoryManager.get());
}

// ---------------------------------------------------------------------------------------------------------------
// Remembered settings

void TfrmThongKe::RestoreSettings()
{
    if (!FOptions.RememberSettings) {
        return;
    }
    // The values live in the ThongKe group of the application's QSettings.
    QSettings settings;
    settings.beginGroup(QStringLiteral("ThongKe"));
    const QByteArray geometry = settings.value(QStringLiteral("geometry")).toByteArray();
    if (!geometry.isEmpty()) {
        restoreGeometry(geometry);
    }
    if (settings.contains(QStringLiteral("SoNgayTK"))) {
        edtSoNgayTK->setText(settings.value(QStringLiteral("SoNgayTK")).toString());
    }
    if (settings.contains(QStringLiteral("ChonViTri"))) {
        edtChonViTri->setText(settings.value(QStringLiteral("ChonViTri")).toString());
        FFilterTimer->stop(); // nothing to filter before the first run
    }
}

void TfrmThongKe::SaveSettings()
{
    if (!FOptions.RememberSettings) {
        return;
    }
    QSettings settings;
    settings.beginGroup(QStringLiteral("ThongKe"));
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("SoNgayTK"), edtSoNgayTK->text());
    settings.setValue(QStringLiteral("ChonViTri"), edtChonViTri->text());
    settings.endGroup();
    // The back-test window saves its own settings at the same time.
    if (FfrmTanSuat) {
        FfrmTanSuat->SaveSettings();
    }
}

void TfrmThongKe::closeEvent(QCloseEvent* event)
{
    // Saved before the base class handles the close.
    SaveSettings();
    QWidget::closeEvent(event);
}

} // namespace morvanel

/*
 * Builds the "Thống Kê Lô" window: a top bar of shared inputs, five tabs of statistics tables, and
 * a nested set of sub-tabs under the Đặc Biệt tab. Any change to an input marks every tab stale
 * and recomputes only the tab on screen. Switching to another tab computes it only if it is still
 * stale. The Đặc Biệt tab computes all four of its sub-tables at once and keeps their captions in
 * FDeLines, so switching sub-tabs only swaps the caption lines. Copy and CSV export act on the
 * table the user is looking at. OpenThongKeLo and SyncThongKeLo keep at most one window per owner
 * and feed it the owner's chosen day and day count.
 */
#include "ui/lo/ThongKeLo.h"

#include "data/KQXSMemoryManager_u.h"
#include "stats/Statistics.h"
#include "ui/common/CsvExport.h"
#include "ui/common/MessageBox.h"
#include "ui/common/QtSupport.h"
#include "ui/common/WindowKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace morvanel {

namespace {

// One tab's names: a stable key for lookups by text, the title shown on the tab, and the base of
// its CSV file name.
struct TTabName
{
    const char* Key;
    const char* Title;
    const char* FileName; // of "Xuất CSV"
};

// Indexed by static_cast<std::size_t>(TLoTab), by addTab, LoTabKey and TabFileName alike, so the
// entries must stay in the enum's order.
constexpr std::array<TTabName, kLoTabCount> kLoTabs{{
    {"lo-roi", "Lô Rơi", "LoRoi"},
    {"lo-kep", "Lô Kép", "LoKep"},
    {"lo-xien", "Lô Xiên", "LoXien"},
    {"gan-dan", "Gan Dàn", "GanDan"},
    {"dac-biet", "Đặc Biệt", "DacBiet"},
}};

// Indexed by static_cast<std::size_t>(TDeTab), so the entries must stay in the enum's order, which
// is also the order the sub-tabs are added in.
constexpr std::array<TTabName, kDeTabCount> kDeTabs{{
    {"tuan", "Theo tuần", "DacBietTuan"},
    {"nam", "Theo năm", "DacBietNam"},
    {"dem", "Đầu / Đuôi / Tổng", "DacBietDem"},
    {"gan", "Gan đầu / đuôi", "DacBietGan"},
}};

// The place of the entry a text names: its key, its title (any case), or its place as digits.
template <std::size_t N> std::optional<std::size_t> NamedIn(const std::array<TTabName, N>& names, std::string_view text)
{
    // Trimmed, so " 2 " and "lo-kep " still match.
    const QString wanted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
    bool isNumber = false;
    // Text that reads as a whole number is only ever taken as a place and never falls through to
    // the name match. For kLoTabs, "4" gives 4 (dac-biet), while "5" or "-1" give nullopt.
    const int place = wanted.toInt(&isNumber);
    if (isNumber) {
        return place >= 0 && place < static_cast<int>(N) ? std::optional<std::size_t>(place) : std::nullopt;
    }
    // The key must match exactly, case included, but the title may differ in case. The first entry
    // that matches wins.
    for (std::size_t i = 0; i < N; ++i) {
        if (wanted == QLatin1String(names[i].Key) ||
            wanted.compare(QString::fromUtf8(names[i].Title), Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return std::nullopt;
}

// Each grid owns a TLoTableModel parented to it. Show's static_cast and TableOf both rely on the
// grid keeping that model.
QTableView* MakeGrid(QWidget* parent, const char* name)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(new TLoTableModel(grid));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setTabKeyNavigation(false); // Tab moves on to the next control; the arrows move inside
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(24);
    grid->horizontalHeader()->setStretchLastSection(true);
    // Column widths from the first rows only: measuring thousands of rows would block the window.
    grid->horizontalHeader()->setResizeContentsPrecision(60);
    return grid;
}

// Word wrap lets a long caption or refusal text break over lines instead of widening the window.
QLabel* MakeCaption(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

// Only month and year are shown. ComputeDacBiet sets the day to 1 and reads only year() and
// month().
QDateEdit* MakeMonthPicker(QWidget* parent, const char* name)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setDisplayFormat(QStringLiteral("MM/yyyy"));
    picker->setCalendarPopup(true);
    return picker;
}

// A tab: a row of its own controls (may be empty), a caption, the chance line of a ranked table (none for a tab that
// ranks nothing), and its tables side by side.
QWidget* MakeTab(QWidget* controls, QLabel* caption, QLabel* chance,
                 std::initializer_list<std::pair<QWidget*, int>> grids)
{
    // Created without a parent; QTabWidget::addTab reparents the page. The table row gets stretch
    // 1, so the tables take all the spare height.
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    if (controls != nullptr) {
        v->addWidget(controls);
    }
    v->addWidget(caption);
    if (chance != nullptr) {
        v->addWidget(chance);
    }
    auto* h = new QHBoxLayout;
    for (const auto& [grid, stretch] : grids) {
        // Stretch factors share the row's width. With {grRoiSo, 1} and {grRoiNgay, 3}, the numbers
        // grid gets a quarter of it.
        h->addWidget(grid, stretch);
    }
    v->addLayout(h, 1);
    return tab;
}

} // namespace

// Resets the whole model, so views drop every old row, column and header before the new table is
// read.
void TLoTableModel::SetTable(TLoTextTable table)
{
    beginResetModel();
    FTable = std::move(table);
    endResetModel();
}

int TLoTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(FTable.Rows.size());
}

int TLoTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FTable.Columns.size());
}

QVariant TLoTableModel::data(const QModelIndex& index, int role) const
{
    // An index left over from an older table (more rows or columns) yields nothing rather than
    // reading past the new one.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    const auto column = static_cast<std::size_t>(index.column());
    if (role == Qt::DisplayRole) {
        return ToQString(FTable.Rows[row][column]);
    }
    if (role == Qt::BackgroundRole) {
        // A day without a draw and a day the store lacks must not read like each other or like a blank.
        switch (FTable.KindAt(row, column)) {
        case TLoCellKind::NoDraw:
            return QColor(0xE0, 0xE0, 0xE0);
        case TLoCellKind::Missing:
            return QColor(0xFF, 0xD8, 0xD8);
        case TLoCellKind::Plain:
            break;
        }
    }
    // Plain cells and every other role return an empty variant, so the view's alternating row
    // colours still apply to plain cells.
    return {};
}

namespace {

// What a column holds, for a newcomer: by its title, which the tables share where they mean the same.
QString ColumnTip(const std::string& title)
{
    // Looked up by the exact UTF-8 title. A title not listed here and not matched below gets no
    // tip.
    static const std::map<std::string, const char*> kTips{
        {"Số", "Số lô (hai chữ số cuối của một giải)"},
        {"Hôm trước", "Số giải ngày quay trước có hai số cuối này"},
        {"Hôm nay", "Số giải hôm nay có hai số cuối này (số nháy)"},
        {"Ngày", "Ngày quay"},
        {"Ngày trước", "Ngày quay trước đó trong chuỗi; \"thiếu …\" khi có ngày quay chưa có trong dữ liệu ở giữa"},
        {"Số rơi", "Số lô của ngày trước về lại hôm nay"},
        {"Số ngày trước", "Số lô khác nhau của ngày trước"},
        {"May rủi", "Số rơi trung bình nếu kết quả hoàn toàn ngẫu nhiên"},
        {"Rơi từ đề", "Đề ngày trước về lại trong lô hôm nay (số nháy)"},
        {"Ngày về", "Số ngày quay trong khoảng có số này"},
        {"Lần", "Tổng số nháy trong khoảng"},
        {"Về gần nhất", "Ngày quay gần nhất có số này"},
        {"Gan", "Số ngày quay liền chưa về"},
        {"Các ngày về", "Các ngày quay có số này, mới nhất trước"},
        {"Cặp", "Hai số về cùng một ngày"},
        {"Bộ ba", "Ba số về cùng một ngày"},
        {"Ngày cùng về", "Số ngày quay có tất cả các số cùng về"},
        {"May rủi cùng hạng", "Khoảng 5–95 % mà kết quả ngẫu nhiên cho dòng đứng hạng này"},
        {"Từ", "Ngày đầu của chuỗi không về"},
        {"Đến", "Ngày cuối của chuỗi không về"},
        {"Ghi chú", "Chuỗi còn đang chạy, hay bắt đầu từ ngày đầu của dữ liệu"},
        {"Tuần", "Tuần, thứ 2 đến chủ nhật"},
        {"Đầu", "Số lần đề có chữ số hàng chục này"},
        {"Đuôi", "Số lần đề có chữ số hàng đơn vị này"},
        {"Tổng", "Số lần đề có tổng hai chữ số (chia 10 lấy dư) này"},
        {"Chữ số", "Chữ số 0–9, ở hàng chục (đầu) hay hàng đơn vị (đuôi) của đề"},
        {"Gan đầu", "Số ngày quay liền đề chưa có đầu này (0: về hôm cuối)"},
        {"Gan max đầu", "Gan dài nhất của đầu này trong toàn bộ các ngày, tính cả gan hiện tại"},
        {"Gan đuôi", "Số ngày quay liền đề chưa có đuôi này (0: về hôm cuối)"},
        {"Gan max đuôi", "Gan dài nhất của đuôi này trong toàn bộ các ngày, tính cả gan hiện tại"},
    };
    // The grids' day columns: each cell is a day's 3 càng, whose last two digits are the đề.
    static const QString kWeekDay = QStringLiteral(
        "3 càng (ba số cuối giải đặc biệt; đề là hai số cuối) của ngày này; trong ngoặc: đầu, đuôi, tổng của đề");
    static const QString kMonthDay =
        QStringLiteral("3 càng (ba số cuối giải đặc biệt; đề là hai số cuối) của ngày này trong tháng");
    // Week-grid day titles: "CN", or "Thứ " plus exactly one more byte, because the size is
    // compared in bytes with "Thứ 2". So "Thứ 7" matches but "Thứ 10" would not.
    if (title == "CN" || (title.starts_with("Thứ ") && title.size() == std::string_view("Thứ 2").size())) {
        return kWeekDay;
    }
    // Month-grid day titles: 'T', then a digit 1–9, two or three bytes in all, e.g. "T7" or "T31".
    // "Tổng", "Từ" and "Tuần" fail the digit test and go on to the map.
    if (title.size() >= 2 && title.size() <= 3 && title[0] == 'T' && title[1] >= '1' && title[1] <= '9') {
        return kMonthDay;
    }
    const auto found = kTips.find(title);
    return found == kTips.end() ? QString() : QString::fromUtf8(found->second);
}

} // namespace

// Only horizontal headers carry text; the vertical header is hidden by MakeGrid anyway.
QVariant TLoTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return {};
    }
    const std::string& title = FTable.Columns[static_cast<std::size_t>(section)];
    if (role == Qt::ToolTipRole) {
        const QString tip = ColumnTip(title);
        // A null variant rather than an empty string, so no empty tooltip appears.
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    return role == Qt::DisplayRole ? QVariant(ToQString(title)) : QVariant();
}

// The widgets are built and given their first values before ConnectInputs runs, so setting up the
// defaults triggers no Recompute.
TfrmThongKeLo::TfrmThongKeLo(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmThongKeLo"));
    setWindowTitle(QStringLiteral("Thống Kê Lô"));

    QHBoxLayout* top = BuildTopBar();
    BuildTabs();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tabLo, 1);

    ConnectInputs();
    FitToScreen(this, 1300, 700);
}

// The inputs shared by every tab, and the buttons that act on the shown table.
QHBoxLayout* TfrmThongKeLo::BuildTopBar()
{
    auto* top = new QHBoxLayout;
    dtpNgay = new QDateEdit(this);
    dtpNgay->setObjectName(QStringLiteral("dtpNgay"));
    SetUpDatePicker(dtpNgay);
    edtSoNgay = new QSpinBox(this);
    edtSoNgay->setObjectName(QStringLiteral("edtSoNgay"));
    // Day count 1 to 100000, starting at 30; SetInputs also clamps the caller's value to at least
    // 1.
    edtSoNgay->setRange(1, 100000);
    edtSoNgay->setValue(30);
    cboThu = new QComboBox(this);
    cboThu->setObjectName(QStringLiteral("cboThu"));
    // Item data is the weekday as the engine counts it (1 = Chủ Nhật).
    for (const TWeekday w : {0, 2, 3, 4, 5, 6, 7, 1}) {
        cboThu->addItem(ToQString(WeekdayName(w)), w);
    }
    btnXem = new QPushButton(QStringLiteral("Xem"), this);
    btnXem->setObjectName(QStringLiteral("btnXem"));
    btnSaoChep = new QPushButton(QStringLiteral("Sao chép"), this);
    btnSaoChep->setObjectName(QStringLiteral("btnSaoChep"));
    btnXuatCsv = new QPushButton(QStringLiteral("Xuất CSV"), this);
    btnXuatCsv->setObjectName(QStringLiteral("btnXuatCsv"));
    top->addWidget(new QLabel(QStringLiteral("Ngày chọn:"), this));
    top->addWidget(dtpNgay);
    top->addWidget(new QLabel(QStringLiteral("Số ngày:"), this));
    top->addWidget(edtSoNgay);
    top->addWidget(new QLabel(QStringLiteral("Thứ:"), this));
    top->addWidget(cboThu);
    top->addWidget(btnXem);
    top->addStretch(1);
    top->addWidget(btnSaoChep);
    top->addWidget(btnXuatCsv);
    return top;
}

// One tab per table, each with its own inputs, caption and chance line.
void TfrmThongKeLo::BuildTabs()
{
    tabLo = new QTabWidget(this);
    tabLo->setObjectName(QStringLiteral("tabLo"));
    // Stores each page at its enum index, so CurrentTab and ComputeTab can map a widget back to
    // its TLoTab. The title is taken from the same index of kLoTabs.
    const auto addTab = [this](TLoTab tab, QWidget* page) {
        FPages[static_cast<std::size_t>(tab)] = page;
        tabLo->addTab(page, QString::fromUtf8(kLoTabs[static_cast<std::size_t>(tab)].Title));
    };

    lblRoi = MakeCaption(this, "lblRoi");
    lblRoiMayRui = MakeCaption(this, "lblRoiMayRui");
    grRoiSo = MakeGrid(this, "grRoiSo");
    grRoiNgay = MakeGrid(this, "grRoiNgay");
    addTab(TLoTab::LoRoi, MakeTab(nullptr, lblRoi, lblRoiMayRui, {{grRoiSo, 1}, {grRoiNgay, 3}}));

    lblKep = MakeCaption(this, "lblKep");
    lblKepMayRui = MakeCaption(this, "lblKepMayRui");
    grKep = MakeGrid(this, "grKep");
    addTab(TLoTab::LoKep, MakeTab(nullptr, lblKep, lblKepMayRui, {{grKep, 1}}));

    auto* xienControls = new QWidget(this);
    auto* xh = new QHBoxLayout(xienControls);
    xh->setContentsMargins(0, 0, 0, 0);
    cboXien = new QComboBox(xienControls);
    cboXien->setObjectName(QStringLiteral("cboXien"));
    // Item data 2 or 3 is the pair or triple size passed to TLoXienQuery.
    cboXien->addItem(QStringLiteral("Xiên 2"), 2);
    cboXien->addItem(QStringLiteral("Xiên 3"), 3);
    // Starts empty. Compute then leaves the query's set unset instead of parsing it.
    edtXienDan = new QLineEdit(xienControls);
    edtXienDan->setObjectName(QStringLiteral("edtXienDan"));
    edtXienDan->setPlaceholderText(QStringLiteral("Cặp/bộ ba của bạn, vd 12,21"));
    xh->addWidget(cboXien);
    xh->addWidget(new QLabel(QStringLiteral("Dàn xiên:"), xienControls));
    xh->addWidget(edtXienDan);
    xh->addStretch(1);
    lblXien = MakeCaption(this, "lblXien");
    lblXienMayRui = MakeCaption(this, "lblXienMayRui");
    grXien = MakeGrid(this, "grXien");
    grXienDan = MakeGrid(this, "grXienDan");
    addTab(TLoTab::LoXien, MakeTab(xienControls, lblXien, lblXienMayRui, {{grXien, 3}, {grXienDan, 1}}));

    auto* ganControls = new QWidget(this);
    auto* gh = new QHBoxLayout(ganControls);
    gh->setContentsMargins(0, 0, 0, 0);
    // Starts with a set, so the tab has something to show the first time. Unlike the xiên set,
    // this text is always parsed.
    edtGanDan = new QLineEdit(QStringLiteral("00,11,22"), ganControls);
    edtGanDan->setObjectName(QStringLiteral("edtGanDan"));
    chkDe = new QCheckBox(QStringLiteral("Theo đề"), ganControls);
    chkDe->setObjectName(QStringLiteral("chkDe"));
    gh->addWidget(new QLabel(QStringLiteral("Dàn:"), ganControls));
    gh->addWidget(edtGanDan, 1);
    gh->addWidget(chkDe);
    lblGanDan = MakeCaption(this, "lblGanDan");
    grGanDan = MakeGrid(this, "grGanDan");
    addTab(TLoTab::GanDan, MakeTab(ganControls, lblGanDan, nullptr, {{grGanDan, 1}}));

    auto* deControls = new QWidget(this);
    auto* dh = new QHBoxLayout(deControls);
    dh->setContentsMargins(0, 0, 0, 0);
    dtpTuThang = MakeMonthPicker(deControls, "dtpTuThang");
    dtpDenThang = MakeMonthPicker(deControls, "dtpDenThang");
    edtNam = new QSpinBox(deControls);
    edtNam->setObjectName(QStringLiteral("edtNam"));
    edtNam->setRange(1900, 9999);
    dh->addWidget(new QLabel(QStringLiteral("Tuần từ tháng:"), deControls));
    dh->addWidget(dtpTuThang);
    dh->addWidget(new QLabel(QStringLiteral("đến:"), deControls));
    dh->addWidget(dtpDenThang);
    dh->addWidget(new QLabel(QStringLiteral("Năm:"), deControls));
    dh->addWidget(edtNam);
    dh->addStretch(1);
    lblDe = MakeCaption(this, "lblDe");
    lblDeMayRui = MakeCaption(this, "lblDeMayRui");
    // The sub-tab pages are the grids themselves. CurrentDeTab and CurrentTable compare tabDe's
    // current widget with those grids.
    tabDe = new QTabWidget(this);
    tabDe->setObjectName(QStringLiteral("tabDe"));
    grDeTuan = MakeGrid(this, "grDeTuan");
    grDeNam = MakeGrid(this, "grDeNam");
    grDeDem = MakeGrid(this, "grDeDem");
    grDeGan = MakeGrid(this, "grDeGan");
    // Added in enum order, so a sub-tab's index matches its TDeTab and its kDeTabs entry.
    for (const TDeTab tab : {TDeTab::Tuan, TDeTab::Nam, TDeTab::Dem, TDeTab::Gan}) {
        tabDe->addTab(DeGrid(tab), QString::fromUtf8(kDeTabs[static_cast<std::size_t>(tab)].Title));
    }
    addTab(TLoTab::DacBiet, MakeTab(deControls, lblDe, lblDeMayRui, {{tabDe, 1}}));
}

// What each input and button does, and the keys of the window.
void TfrmThongKeLo::ConnectInputs()
{
    connect(btnXem, &QPushButton::clicked, this, &TfrmThongKeLo::Recompute);
    // Computes the newly shown tab only if an input changed since it was last computed (see
    // Compute).
    connect(tabLo, &QTabWidget::currentChanged, this, &TfrmThongKeLo::ComputeTab);
    // Switching sub-tab recomputes nothing: ShowDeLines only shows that sub-tab's cached caption
    // and chance lines.
    connect(tabDe, &QTabWidget::currentChanged, this, &TfrmThongKeLo::ShowDeLines);
    connect(btnSaoChep, &QPushButton::clicked, this, &TfrmThongKeLo::btnSaoChepClick);
    connect(btnXuatCsv, &QPushButton::clicked, this, &TfrmThongKeLo::btnXuatCsvClick);
    // Every input recomputes the shown tab at once (a tab takes a few milliseconds), so no table ever stands
    // beside inputs it was not computed for; a set being typed that does not read yet names why in the caption.
    for (QLineEdit* edit : {edtXienDan, edtGanDan}) {
        connect(edit, &QLineEdit::textChanged, this, &TfrmThongKeLo::Recompute);
    }
    for (QDateEdit* day : {dtpNgay, dtpTuThang, dtpDenThang}) {
        connect(day, &QDateEdit::dateChanged, this, &TfrmThongKeLo::Recompute);
    }
    for (QSpinBox* number : {edtSoNgay, edtNam}) {
        connect(number, &QSpinBox::valueChanged, this, &TfrmThongKeLo::Recompute);
    }
    for (QComboBox* choice : {cboThu, cboXien}) {
        connect(choice, &QComboBox::currentIndexChanged, this, &TfrmThongKeLo::Recompute);
    }
    connect(chkDe, &QCheckBox::toggled, this, &TfrmThongKeLo::Recompute);
    // The months and the year belong to one grid each: changing them shows it.
    for (QDateEdit* month : {dtpTuThang, dtpDenThang}) {
        // Connected after the Recompute connections, so Qt runs Recompute first. The sub-tab
        // switch then fires currentChanged, which shows the new sub-tab's lines.
        connect(month, &QDateEdit::dateChanged, this, [this] { ShowDeTab(TDeTab::Tuan); });
    }
    connect(edtNam, &QSpinBox::valueChanged, this, [this] { ShowDeTab(TDeTab::Nam); });
    // Enter anywhere in the window presses Xem.
    TWindowKeys keys;
    keys.Enter = {{this, btnXem}};
    SetUpWindowKeys(this, keys);
}

// Signals are blocked while both inputs are set, so the change causes one Recompute rather than
// one per input. The inner scope releases the blockers before that call.
void TfrmThongKeLo::SetInputs(TDateValue chosen, int days)
{
    {
        const QSignalBlocker blockDay(dtpNgay);
        const QSignalBlocker blockDays(edtSoNgay);
        dtpNgay->setDate(ToQDate(chosen));
        edtSoNgay->setValue(std::max(1, days));
    }
    Recompute();
}

void TfrmThongKeLo::Show(QTableView* grid, TLoTextTable table)
{
    // Assumes the grid was made by MakeGrid, which gives it a TLoTableModel.
    auto* model = static_cast<TLoTableModel*>(grid->model());
    model->SetTable(std::move(table));
    // The last column stretches; measuring it (a long list of dates) would only cost time.
    for (int c = 0; c + 1 < model->columnCount(); ++c) {
        grid->resizeColumnToContents(c);
    }
}

// A caption that is not ok turns red; an ok one clears the style sheet back to the default colour.
void TfrmThongKeLo::ShowCaption(QLabel* label, const std::string& text, bool ok)
{
    label->setText(ToQString(text));
    label->setStyleSheet(ok ? QString() : QStringLiteral("QLabel { color: #B00000; }"));
}

// An empty line hides the label and clears its tooltip, so a tab that has no chance line to show
// takes no space.
void TfrmThongKeLo::ShowChance(QLabel* label, const std::string& line, const TChanceTop& top)
{
    label->setText(ToQString(line));
    label->setToolTip(line.empty() ? QString() : ToQString(ChanceTopSourceText(top)));
    label->setVisible(!line.empty());
}

// Marking every tab stale makes each one recompute when it is next shown. Only the current tab is
// computed now.
void TfrmThongKeLo::Recompute()
{
    FStale.fill(true);
    Compute(CurrentTab());
}

void TfrmThongKeLo::ShowTab(TLoTab tab)
{
    tabLo->setCurrentWidget(Page(tab));
}

TLoTab TfrmThongKeLo::CurrentTab() const
{
    const auto found = std::find(FPages.begin(), FPages.end(), tabLo->currentWidget());
    // Falls back to LoRoi when the current widget is not one of the pages, e.g. when there is
    // none.
    return found == FPages.end() ? TLoTab::LoRoi : static_cast<TLoTab>(found - FPages.begin());
}

void TfrmThongKeLo::ShowDeTab(TDeTab tab)
{
    tabDe->setCurrentWidget(DeGrid(tab));
}

// Any widget other than the first three grids, including none, reads as Gan.
TDeTab TfrmThongKeLo::CurrentDeTab() const
{
    for (const TDeTab tab : {TDeTab::Tuan, TDeTab::Nam, TDeTab::Dem}) {
        if (tabDe->currentWidget() == DeGrid(tab)) {
            return tab;
        }
    }
    return TDeTab::Gan;
}

// Gan and any value outside the enum both give grDeGan.
QTableView* TfrmThongKeLo::DeGrid(TDeTab tab) const
{
    switch (tab) {
    case TDeTab::Tuan:
        return grDeTuan;
    case TDeTab::Nam:
        return grDeNam;
    case TDeTab::Dem:
        return grDeDem;
    case TDeTab::Gan:
        break;
    }
    return grDeGan;
}

void TfrmThongKeLo::ComputeTab(int index)
{
    const auto found = std::find(FPages.begin(), FPages.end(), tabLo->widget(index));
    if (found != FPages.end()) {
        Compute(static_cast<TLoTab>(found - FPages.begin()));
    }
}

void TfrmThongKeLo::Compute(TLoTab tab)
{
    // A tab computed since the last input change is left as it is.
    if (!FStale[static_cast<std::size_t>(tab)]) {
        return;
    }
    // Cleared before computing, so a result that fails or refuses is not recomputed on every tab
    // switch, only after the next input change.
    FStale[static_cast<std::size_t>(tab)] = false;
    const std::span<const TKQXSOptimized> rows =
        FStore != nullptr ? FStore->OptimizedRows() : std::span<const TKQXSOptimized>{};
    const std::vector<TLoDay> lo = BuildLoDays(rows);
    const TLoQuery query{FromQDate(dtpNgay->date()), edtSoNgay->value(), cboThu->currentData().toInt()};

    switch (tab) {
    case TLoTab::LoRoi: {
        const TLoRoiResult roi = ComputeLoRoi(rows, lo, query);
        ShowCaption(lblRoi, LoRoiCaption(roi, query.Weekday), roi.Ok);
        const TChanceTop chance = LoRoiChanceTop(roi);
        ShowChance(lblRoiMayRui, LoRoiChanceLine(chance), chance);
        Show(grRoiSo, LoRoiNumbersTable(roi));
        Show(grRoiNgay, LoRoiDaysTable(roi));
        return;
    }
    case TLoTab::LoKep: {
        const TLoKepResult kep = ComputeLoKep(rows, lo, query);
        ShowCaption(lblKep, LoKepCaption(kep, rows, query.Weekday), kep.Ok);
        const TChanceTop chance = LoKepChanceTop(kep);
        ShowChance(lblKepMayRui, LoKepChanceLine(chance), chance);
        Show(grKep, kep.Ok ? LoKepTable(kep) : TLoTextTable{});
        return;
    }
    case TLoTab::LoXien: {
        TLoXienResult xien;
        try {
            TLoXienQuery q{query, cboXien->currentData().toInt(), 30, {}};
            // Empty or blank text leaves the set unset. A set that does not parse throws
            // std::invalid_argument, and its message becomes the result's Refusal. A half-typed
            // set therefore shows its reason in the caption instead of an exception escaping the
            // slot.
            if (!edtXienDan->text().trimmed().isEmpty()) {
                q.Set = ParseNumberSet(edtXienDan->text().toStdString());
            }
            xien = ComputeLoXien(rows, lo, q);
        } catch (const std::invalid_argument& e) {
            xien.Refusal = e.what();
        }
        ShowCaption(lblXien, LoXienCaption(xien, rows, query.Weekday), xien.Ok);
        const TChanceTop chance = LoXienChanceTop(xien);
        ShowChance(lblXienMayRui, LoXienChanceLine(xien, chance), chance);
        Show(grXien, LoXienTable(xien, chance));
        Show(grXienDan, LoXienSetTable(xien));
        return;
    }
    case TLoTab::GanDan: {
        TGanDanQuery ganQuery{query.ChosenDate, query.Weekday, {}, chkDe->isChecked()};
        TGanDanResult gan;
        try {
            // The gan set is always parsed, and a parse failure becomes the result's Refusal, as
            // on the xiên tab.
            ganQuery.Set = ParseNumberSet(edtGanDan->text().toStdString());
            gan = ComputeGanDan(rows, lo, ganQuery);
        } catch (const std::invalid_argument& e) {
            gan.Refusal = e.what();
        }
        ShowCaption(lblGanDan, GanDanCaption(gan, rows, ganQuery), gan.Ok);
        Show(grGanDan, GanDanGapsTable(gan));
        return;
    }
    case TLoTab::DacBiet:
        // The Đặc Biệt tab fills its own caption lines and all four sub-grids.
        ComputeDacBiet(rows, lo, query);
        return;
    }
}

// Computes the week grid, year table, đầu/đuôi/tổng counts and gan in one pass. It caches each
// sub-tab's caption, ok flag, chance line and chance tip in FDeLines, fills all four grids, then
// shows the lines of the current sub-tab.
void TfrmThongKeLo::ComputeDacBiet(std::span<const TKQXSOptimized> rows, const std::vector<TLoDay>& lo,
                                   const TLoQuery& query)
{
    const TDeCounts counts = ComputeDeCounts(rows, lo, query);
    // The dynamic property "set" marks that the months and year have been filled once. Later runs
    // keep what the user chose. This waits for an ok count because the base day is read from the
    // last entry of counts.Series.Index.
    if (counts.Ok && !dtpTuThang->property("set").toBool()) {
        // First showing: the base day's month and year.
        const QDate base = ToQDate(rows[static_cast<std::size_t>(counts.Series.Index.back())].Ngay);
        // Blocked so that filling these inputs neither recurses into Recompute nor switches the
        // sub-tab through the lambdas in ConnectInputs.
        const QSignalBlocker blockFrom(dtpTuThang);
        const QSignalBlocker blockTo(dtpDenThang);
        const QSignalBlocker blockYear(edtNam);
        dtpTuThang->setDate(QDate(base.year(), base.month(), 1));
        dtpDenThang->setDate(QDate(base.year(), base.month(), 1));
        edtNam->setValue(base.year());
        dtpTuThang->setProperty("set", true);
    }
    const QDate from = dtpTuThang->date();
    const QDate to = dtpDenThang->date();
    const TDeWeekGrid weeks = ComputeDeWeeks(rows, lo, from.year(), from.month(), to.year(), to.month());
    const TDeYearTable year = ComputeDeYear(rows, lo, edtNam->value());
    const TChanceTop chance = DeCountsChanceTop(counts);
    const std::string countsLine = DeCountsChanceLine(chance);
    const TDeGanResult gan = ComputeDeGan(rows, lo, query);
    const TDeGanChanceTops ganChance = DeGanChanceTops(gan);
    // The week and year sub-tabs have no chance line. The count sub-tab gets a tip only when its
    // line is not empty.
    FDeLines[static_cast<std::size_t>(TDeTab::Tuan)] = {DeWeeksCaption(weeks), weeks.Ok, {}, {}};
    FDeLines[static_cast<std::size_t>(TDeTab::Nam)] = {DeYearCaption(year), year.Ok, {}, {}};
    FDeLines[static_cast<std::size_t>(TDeTab::Dem)] = {
        DeCountsCaption(counts, rows, query.Weekday), counts.Ok, countsLine,
        countsLine.empty() ? std::string() : ChanceTopSourceText(chance)};
    TDeLines& ganLines = FDeLines[static_cast<std::size_t>(TDeTab::Gan)];
    ganLines = {DeGanCaption(gan, rows, query.Weekday), gan.Ok, {}, {}};
    if (gan.Ok) {
        // The gan sub-tab shows two chance lines, gan and gan max, on separate lines; its tip
        // labels the source of each.
        ganLines.Chance = DeGanChanceLine(ganChance.Gan) + "\n" + DeMaxGanChanceLine(ganChance.MaxGan);
        ganLines.ChanceTip =
            "Gan: " + ChanceTopSourceText(ganChance.Gan) + "\nGan max: " + ChanceTopSourceText(ganChance.MaxGan);
    }
    // A result that is not ok shows an empty table, so rows computed for older inputs never remain
    // on screen.
    Show(grDeTuan, weeks.Ok ? DeWeeksTable(weeks) : TLoTextTable{});
    Show(grDeNam, year.Ok ? DeYearTable(year) : TLoTextTable{});
    Show(grDeDem, counts.Ok ? DeCountsTable(counts) : TLoTextTable{});
    Show(grDeGan, gan.Ok ? DeGanTable(gan) : TLoTextTable{});
    ShowDeLines();
}

// Called after ComputeDacBiet and on every sub-tab switch; it reads only the cache.
void TfrmThongKeLo::ShowDeLines()
{
    const TDeLines& lines = FDeLines[static_cast<std::size_t>(CurrentDeTab())];
    ShowCaption(lblDe, lines.Caption, lines.Ok);
    lblDeMayRui->setText(ToQString(lines.Chance));
    lblDeMayRui->setToolTip(ToQString(lines.ChanceTip));
    lblDeMayRui->setVisible(!lines.Chance.empty());
}

// Picks the table to copy or export. First choice is a visible table with focus on the current
// page, such as the one the user clicked of Lô Rơi's two. A focused grid on a hidden sub-tab is
// not visible and is skipped. Next, on Đặc Biệt, comes the current sub-tab's grid. Last is a table
// found under the page.
QTableView* TfrmThongKeLo::CurrentTable() const
{
    QWidget* page = tabLo->currentWidget();
    if (page == nullptr) {
        return nullptr;
    }
    if (auto* focused = qobject_cast<QTableView*>(QApplication::focusWidget());
        focused != nullptr && page->isAncestorOf(focused) && focused->isVisible()) {
        return focused;
    }
    if (page->isAncestorOf(tabDe)) {
        return qobject_cast<QTableView*>(tabDe->currentWidget());
    }
    return page->findChild<QTableView*>();
}

// A null grid, or one without a TLoTableModel, gives a static empty table. Callers always get a
// reference, and its empty Rows makes them show a message.
const TLoTextTable& TfrmThongKeLo::TableOf(const QTableView* grid)
{
    static const TLoTextTable kNone;
    const auto* model = grid != nullptr ? qobject_cast<const TLoTableModel*>(grid->model()) : nullptr;
    return model != nullptr ? model->Table() : kNone;
}

void TfrmThongKeLo::btnSaoChepClick()
{
    const TLoTextTable table = TableOf(CurrentTable());
    if (table.Rows.empty()) {
        ShowMessage(QStringLiteral("Bảng trống, không có gì để sao chép!"));
        return;
    }
    // Copied as tab-separated text.
    QApplication::clipboard()->setText(ToQString(LoTableTsv(table)));
}

// The current tab's FileName, or for Đặc Biệt the current sub-tab's, joined with the chosen day as
// yyyyMMdd, e.g. "DacBietNam_<yyyyMMdd>.csv".
QString TfrmThongKeLo::TabFileName() const
{
    const TLoTab tab = CurrentTab();
    const QString name =
        QString::fromLatin1(tab == TLoTab::DacBiet ? kDeTabs[static_cast<std::size_t>(CurrentDeTab())].FileName
                                                   : kLoTabs[static_cast<std::size_t>(tab)].FileName);
    return QStringLiteral("%1_%2.csv").arg(name, dtpNgay->date().toString(QStringLiteral("yyyyMMdd")));
}

void TfrmThongKeLo::btnXuatCsvClick()
{
    const TLoTextTable table = TableOf(CurrentTable());
    if (table.Rows.empty()) {
        ShowMessage(QStringLiteral("Bảng trống, không có gì để xuất CSV!"));
        return;
    }
    ExportCsv(this, TabFileName(), LoTableCsv(table), table.Rows.size());
}

// Indexes kLoTabs by the enum, so it relies on that table's order.
std::string_view LoTabKey(TLoTab tab)
{
    return kLoTabs[static_cast<std::size_t>(tab)].Key;
}

// Accepts a key, a title in any case, or a place written as digits; anything else gives nullopt.
std::optional<TLoTab> LoTabNamed(std::string_view text)
{
    const auto place = NamedIn(kLoTabs, text);
    return place ? std::optional<TLoTab>(static_cast<TLoTab>(*place)) : std::nullopt;
}

std::string_view DeTabKey(TDeTab tab)
{
    return kDeTabs[static_cast<std::size_t>(tab)].Key;
}

// Same rules as LoTabNamed, over the Đặc Biệt sub-tabs.
std::optional<TDeTab> DeTabNamed(std::string_view text)
{
    const auto place = NamedIn(kDeTabs, text);
    return place ? std::optional<TDeTab>(static_cast<TDeTab>(*place)) : std::nullopt;
}

// Without a store, or with a store that has no rows, the user is shown a message and no window is
// made; nullptr is returned.
TfrmThongKeLo* OpenThongKeLo(QWidget* owner, const TKQXSMemoryManager* store, TDateValue chosen, int days)
{
    if (store == nullptr || store->OptimizedRows().empty()) {
        ShowMessage(ToQString(kMsgNoStatisticsData));
        return nullptr;
    }
    // Only a direct child of the owner is reused, so each owner has at most one such window.
    auto* window = owner->findChild<TfrmThongKeLo*>(QString(), Qt::FindDirectChildrenOnly);
    if (window == nullptr) {
        window = new TfrmThongKeLo(owner);
    }
    // The store is set before SetInputs, because SetInputs recomputes the shown tab from it.
    window->SetStore(store);
    window->SetInputs(chosen, days);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Passes the owner's new inputs to its window only while that window is visible. A hidden window
// is updated by OpenThongKeLo when it is opened again.
void SyncThongKeLo(QWidget* owner, TDateValue chosen, int days)
{
    auto* window = owner->findChild<TfrmThongKeLo*>(QString(), Qt::FindDirectChildrenOnly);
    if (window != nullptr && window->isVisible()) {
        window->SetInputs(chosen, days);
    }
}

} // namespace morvanel

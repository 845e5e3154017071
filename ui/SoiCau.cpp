/*
 * Builds the "Soi Cầu" window and reruns its live-bridge search whenever the date, the kind, the
 * minimum run or the weekday option changes. Each run takes a shared TInputs snapshot from
 * Inputs(), passes it to FindLiveBridges, and fills three views from the one FLive result: the
 * bridge table through FLiveModel, the 10 by 10 grid of how many bridges point at each number, and
 * the status line. Selecting a bridge row replays its road with BridgeRoad over the same snapshot
 * into the road table. The hit-rate scan shares that snapshot and is stopped when the window
 * closes or is destroyed.
 */
#include "ui/SoiCau.h"

#include "data/KQXSMemoryManager_u.h"
#include "data/KQXSRecord.h"
#include "stats/NumberList.h"
#include "stats/PositionNames.h"
#include "ui/DateField.h"
#include "ui/MessageBox.h"
#include "ui/QtSupport.h"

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
#include <QShortcut>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace morvanel {

namespace {

// Pads to at least two digits with a leading zero, e.g. 7 gives "07"; a value of 100 or more keeps
// all of its digits.
QString TwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Turns a fraction into a percent with two decimals, e.g. 0.0543 gives "5.43 %".
QString Percent(double rate)
{
    return QString::number(rate * 100, 'f', 2) + QStringLiteral(" %");
}

// A day as its day/month/year text followed by its DateToThuCode in brackets.
QString DayText(TDateValue day)
{
    return ToQString(FormatDateDMY(day)) + QStringLiteral(" (") + ToQString(DateToThuCode(day)) + QLatin1Char(')');
}

// The prize holding the position, its digit in brackets: "G3.4: 4[5]678".
QString MarkedPrize(const TKQXSDigits& digits, int position)
{
    // The first prize whose positions include the given one wins, and the loop returns from inside
    // it.
    for (const TPrizeInfo& prize : kPrizes) {
        const int first = prize.FirstPosition;
        // A prize covers FirstPosition through FirstPosition + DigitCount - 1, e.g. FirstPosition
        // 10 with DigitCount 4 matches positions 10 to 13.
        if (position < first || position >= first + prize.DigitCount) {
            continue;
        }
        QString text = ToQString(PrizeNameOfPosition(position)) + QStringLiteral(": ");
        for (int p = first; p < first + prize.DigitCount; ++p) {
            // Positions are 1-based, so position p reads digits[p - 1].
            const uint8_t d = digits[static_cast<std::size_t>(p - 1)];
            // Any digit value above 9 is shown as "-".
            const QString digit = d <= 9 ? QString(QChar(u'0' + d)) : QStringLiteral("-");
            text += p == position ? QLatin1Char('[') + digit + QLatin1Char(']') : digit;
        }
        return text;
    }
    // Returns an empty string when no prize covers the position.
    return {};
}

// Builds a read-only item: it is enabled and selectable but not editable. The table it is set into
// takes ownership.
QTableWidgetItem* Cell(const QString& text, Qt::Alignment alignment = Qt::AlignCenter)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

// Qt::Window makes this a separate top-level window, even though it has an owner as parent.
TfrmSoiCau::TfrmSoiCau(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Soi Cầu"));
    setFont(ApplicationFont(14));
    BuildControls();
    // The timer is created here but only started by btnTyLeClick. While running, it polls the
    // background rate scan every 30 ms.
    FRatesTimer = new QTimer(this);
    FRatesTimer->setInterval(30);
    connect(FRatesTimer, &QTimer::timeout, this, &TfrmSoiCau::PollRates);
    resize(1340, 720);
}

TfrmSoiCau::~TfrmSoiCau()
{
    // Cancels any running rate scan and waits for its thread, so the thread never outlives the
    // window.
    StopRates();
}

// Creates every control and lays them out in order: the top bar, the status label, a middle row
// (bridge table, number grid, road), the rate bar and the rate table. The signal connections come
// last because they need every widget to exist.
void TfrmSoiCau::BuildControls()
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
    // Each combo item stores its TBridgeKind as int data, which ChosenKind casts back.
    for (TBridgeKind kind : kBridgeKinds) {
        cboKieu->addItem(ToQString(BridgeKindLabel(kind)), static_cast<int>(kind));
    }
    top->addWidget(cboKieu);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Chạy tối thiểu:"), this));
    edtChayToiThieu = new QSpinBox(this);
    edtChayToiThieu->setObjectName(QStringLiteral("edtChayToiThieu"));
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

    lblMayRui = new QLabel(this);
    lblMayRui->setObjectName(QStringLiteral("lblMayRui"));
    // This bold font is also reused for lblTyLe further down.
    QFont bold = lblMayRui->font();
    bold.setBold(true);
    lblMayRui->setFont(bold);

    // The four column descriptions and the four text functions are matched by position: number,
    // first position, second position, run length.
    FLiveModel = std::make_unique<TLiveBridgeModel>(
        std::vector<TRowTableModelBase::TColumn>{
            {QStringLiteral("So"), QStringLiteral("Số"), 44, Qt::AlignCenter},
            {QStringLiteral("ViTri1"), QStringLiteral("Vị trí 1"), 160, Qt::AlignLeft | Qt::AlignVCenter},
            {QStringLiteral("ViTri2"), QStringLiteral("Vị trí 2"), 160, Qt::AlignLeft | Qt::AlignVCenter},
            {QStringLiteral("Chay"), QStringLiteral("Chạy"), 52}},
        std::vector<TLiveBridgeModel::TCellText>{[](const TLiveBridge& b) { return TwoDigits(b.Number); },
                                                 [](const TLiveBridge& b) { return ToQString(PositionName(b.Pos1)); },
                                                 [](const TLiveBridge& b) { return ToQString(PositionName(b.Pos2)); },
                                                 [](const TLiveBridge& b) { return QString::number(b.Length); }});
    grCau = new QTableView(this);
    grCau->setObjectName(QStringLiteral("grCau"));
    grCau->setModel(FLiveModel.get());
    SetUpRowGrid(grCau, 24);
    // The view's column widths are taken from the model's column descriptions.
    for (std::size_t c = 0; c < FLiveModel->Columns().size(); ++c) {
        grCau->setColumnWidth(static_cast<int>(c), FLiveModel->Columns()[c].Width);
    }
    grCau->setFixedWidth(440);

    // One cell per number 00 to 99, at row n / 10 and column n % 10. ShowNumberGrid fills these
    // cells.
    grSo = new QTableWidget(10, 10, this);
    grSo->setObjectName(QStringLiteral("grSo"));
    grSo->horizontalHeader()->hide();
    grSo->verticalHeader()->hide();
    grSo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grSo->setSelectionMode(QAbstractItemView::NoSelection);
    grSo->setFocusPolicy(Qt::NoFocus);
    for (int k = 0; k < 10; ++k) {
        grSo->setColumnWidth(k, 42);
        grSo->setRowHeight(k, 40);
    }
    // The fixed size fits ten 42-pixel columns and ten 40-pixel rows plus 4 pixels of frame, which
    // is why the scroll bars are turned off.
    grSo->setFixedSize(10 * 42 + 4, 10 * 40 + 4);
    grSo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grSo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    lblDuongCau = new QLabel(QStringLiteral("Đường cầu: chọn một cầu trong bảng"), this);
    lblDuongCau->setObjectName(QStringLiteral("lblDuongCau"));
    lblDuongCau->setWordWrap(true);
    // The road table starts with no rows; ShowRoad sets its row count each time.
    grDuongCau = new QTableWidget(0, 5, this);
    grDuongCau->setObjectName(QStringLiteral("grDuongCau"));
    grDuongCau->setHorizontalHeaderLabels({QStringLiteral("Ngày"), QStringLiteral("Vị trí 1"),
                                           QStringLiteral("Vị trí 2"), QStringLiteral("Số"),
                                           QStringLiteral("Hôm sau")});
    grDuongCau->verticalHeader()->hide();
    grDuongCau->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grDuongCau->setColumnWidth(0, 112);
    grDuongCau->setColumnWidth(1, 100);
    grDuongCau->setColumnWidth(2, 100);
    grDuongCau->setColumnWidth(3, 36);
    grDuongCau->horizontalHeader()->setStretchLastSection(true);

    auto* middle = new QHBoxLayout;
    middle->addWidget(grCau);
    auto* gridColumn = new QVBoxLayout;
    gridColumn->addWidget(new QLabel(QStringLiteral("Số cầu trỏ tới mỗi số:"), this));
    gridColumn->addWidget(grSo);
    gridColumn->addStretch(1);
    middle->addLayout(gridColumn);
    auto* roadColumn = new QVBoxLayout;
    roadColumn->addWidget(lblDuongCau);
    roadColumn->addWidget(grDuongCau, 1);
    middle->addLayout(roadColumn, 1);

    auto* ratesBar = new QHBoxLayout;
    btnTyLe = new QPushButton(QStringLiteral("Tính tỷ lệ trúng theo độ dài cầu"), this);
    btnTyLe->setObjectName(QStringLiteral("btnTyLe"));
    btnHuy = new QPushButton(QStringLiteral("Hủy"), this);
    btnHuy->setObjectName(QStringLiteral("btnHuy"));
    btnHuy->setEnabled(false);
    prgTyLe = new QProgressBar(this);
    prgTyLe->setObjectName(QStringLiteral("prgTyLe"));
    // A range of 0 to 1000 gives per-mille steps, which PollRates computes from the scan's step
    // counters.
    prgTyLe->setRange(0, 1000);
    prgTyLe->setValue(0);
    ratesBar->addWidget(btnTyLe);
    ratesBar->addWidget(prgTyLe, 1);
    ratesBar->addWidget(btnHuy);

    // Four rows by kLengthRows columns, one column per run length. ShowRates fills the rows in
    // order with tests, hits, rate and the P value.
    grTyLe = new QTableWidget(4, kLengthRows, this);
    grTyLe->setObjectName(QStringLiteral("grTyLe"));
    QStringList lengths;
    for (int r = 0; r < kLengthRows; ++r) {
        lengths << ToQString(LengthRowLabel(r));
    }
    grTyLe->setHorizontalHeaderLabels(lengths);
    grTyLe->setVerticalHeaderLabels(
        {QStringLiteral("Lần thử"), QStringLiteral("Trúng"), QStringLiteral("Tỷ lệ"), QStringLiteral("May rủi")});
    grTyLe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grTyLe->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int r = 0; r < 4; ++r) {
        grTyLe->setRowHeight(r, 24);
    }
    // The fixed height fits the four 24-pixel rows, the header and 4 pixels of frame.
    grTyLe->setFixedHeight(4 * 24 + grTyLe->horizontalHeader()->sizeHint().height() + 4);
    lblTyLe = new QLabel(QStringLiteral("Tỷ lệ trúng hôm sau theo số ngày cầu đang chạy: chưa tính"), this);
    lblTyLe->setObjectName(QStringLiteral("lblTyLe"));
    lblTyLe->setFont(bold);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblMayRui);
    layout->addLayout(middle, 1);
    layout->addLayout(ratesBar);
    layout->addWidget(grTyLe);
    layout->addWidget(lblTyLe);

    // Any change to one of these four inputs reruns the search at once. SetChosenDate relies on
    // this through setDate.
    connect(dtpNgay, &QDateEdit::dateChanged, this, [this] { btnSoiCauClick(); });
    connect(cboKieu, &QComboBox::currentIndexChanged, this, [this] { btnSoiCauClick(); });
    connect(edtChayToiThieu, &QSpinBox::valueChanged, this, [this] { btnSoiCauClick(); });
    connect(chkTheoThu, &QCheckBox::toggled, this, [this] { btnSoiCauClick(); });
    connect(btnSaoChep, &QPushButton::clicked, this, &TfrmSoiCau::CopyLiveNumbers);
    // The standard copy key, anywhere in the window, copies the live numbers just as the button
    // does.
    auto* copy = new QShortcut(QKeySequence::Copy, this);
    copy->setContext(Qt::WindowShortcut);
    connect(copy, &QShortcut::activated, this, &TfrmSoiCau::CopyLiveNumbers);
    // Moving the current row of the bridge table shows that bridge's road. The row is passed as a
    // view row to ShownRow.
    connect(grCau->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { ShowRoad(current.row()); });
    connect(btnTyLe, &QPushButton::clicked, this, &TfrmSoiCau::btnTyLeClick);
    connect(btnHuy, &QPushButton::clicked, this, &TfrmSoiCau::btnHuyClick);
}

// Keeps the pointer, which is not owned here, and reruns the search from it at once.
void TfrmSoiCau::SetMemoryManager(const TKQXSMemoryManager* store)
{
    FStore = store;
    btnSoiCauClick();
}

void TfrmSoiCau::SetChosenDate(TDateValue date)
{
    const QDate day = ToQDate(date);
    // An invalid or unchanged date does nothing, so repeated calls don't rerun the search.
    if (day.isValid() && day != dtpNgay->date()) {
        dtpNgay->setDate(day); // runs the bridges through dateChanged
    }
}

// Returns the shared snapshot of the store's rows together with their BuildLoDays result. It is
// rebuilt only when the rows' address, count, first date or last date differ from the last build.
// A missing or empty store drops the snapshot and returns null. The rate thread holds its own
// shared_ptr, so a rebuild here never frees rows it is reading.
std::shared_ptr<const TfrmSoiCau::TInputs> TfrmSoiCau::Inputs()
{
    if (FStore == nullptr || FStore->GetOptimizedCount() == 0) {
        FInputs.reset();
        return nullptr;
    }
    const std::span<const TKQXSOptimized> rows = FStore->OptimizedRows();
    // This checks the span's address, size and end dates rather than every row. front() and back()
    // have rows to read because the count was checked above.
    if (!FInputs || FInputsData != rows.data() || FInputsSize != rows.size() || FInputsFirst != rows.front().Ngay ||
        FInputsLast != rows.back().Ngay) {
        auto inputs = std::make_shared<TInputs>();
        // Copies the rows so the snapshot no longer depends on the store's memory.
        inputs->Rows.assign(rows.begin(), rows.end());
        inputs->Lo = BuildLoDays(inputs->Rows);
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

// Recomputes FLive from the current inputs and refreshes every view from it. Without data, FLive
// is reset to a default value that carries only the message.
void TfrmSoiCau::btnSoiCauClick()
{
    const auto inputs = Inputs();
    const TBridgeKind kind = ChosenKind();
    if (!inputs) {
        FLive = TLiveBridges{};
        FLive.Message = "Chưa có dữ liệu RODA để soi cầu!";
    } else {
        FLive = FindLiveBridges(inputs->Rows, inputs->Lo, FromQDate(dtpNgay->date()), kind, edtChayToiThieu->value(),
                                chkTheoThu->isChecked());
    }
    // The model gets the new rows before ShowRoad(-1) clears the road, because row indices from
    // the old result no longer apply.
    FLiveModel->SetRows(FLive.Live);
    ShowRoad(-1);
    ShowNumberGrid();
    if (!FLive.Ok) {
        lblNgayCoSo->setText(QStringLiteral("Ngày cơ sở: —"));
        lblMayRui->setStyleSheet(QStringLiteral("QLabel { color: #B00000; }"));
        lblMayRui->setText(ToQString(FLive.Message));
        return;
    }
    lblNgayCoSo->setText(QStringLiteral("Ngày cơ sở: ") + DayText(FLive.BaseDate));
    lblMayRui->setStyleSheet(QStringLiteral("QLabel { color: #000080; }"));
    // Fills the status line with the live count, the count expected by chance (one decimal), the
    // kind, the minimum days, the weekday flag, P as a percent and the number of position pairs.
    lblMayRui->setText(QStringLiteral("Cầu sống: %1 — ngẫu nhiên sinh ra khoảng %2   (%3, chạy từ %4 ngày%5; p = %6 "
                                      "trên %7 cặp vị trí)")
                           .arg(FLive.Live.size())
                           .arg(QString::number(FLive.ExpectedLive, 'f', 1))
                           .arg(ToQString(BridgeKindLabel(kind)))
                           .arg(FLive.MinDays)
                           .arg(FLive.Weekday ? QStringLiteral(", theo thứ") : QString())
                           .arg(Percent(FLive.P))
                           .arg(FLive.Pairs));
}

// Colours each number's cell by how many live bridges point at it, scaled against the largest
// count.
void TfrmSoiCau::ShowNumberGrid()
{
    // A failed search reads no PerNumber values and treats every count as 0, so the grid shows
    // bare numbers.
    const int most = FLive.Ok ? *std::max_element(FLive.PerNumber.begin(), FLive.PerNumber.end()) : 0;
    for (int n = 0; n < 100; ++n) {
        const int count = FLive.Ok ? FLive.PerNumber[static_cast<std::size_t>(n)] : 0;
        auto* item = Cell(TwoDigits(n) + QLatin1Char('\n') + (count > 0 ? QString::number(count) : QString()));
        if (count > 0 && most > 0) {
            // From pale yellow (one bridge) to deep orange (the most).
            const double share = most > 1 ? static_cast<double>(count - 1) / (most - 1) : 1.0;
            item->setBackground(QColor(255, static_cast<int>(240 - 130 * share), static_cast<int>(180 - 170 * share)));
        }
        grSo->setItem(n / 10, n % 10, item);
    }
}

// Fills the road table for the bridge at a view row. A row without a bridge (such as -1), a
// missing snapshot or a failed search only clears the table and restores the hint.
void TfrmSoiCau::ShowRoad(int viewRow)
{
    const TLiveBridge* bridge = FLiveModel->ShownRow(viewRow);
    // Copies the shared pointer so the rows stay alive while the table is filled.
    const auto inputs = FInputs;
    grDuongCau->setRowCount(0);
    if (bridge == nullptr || !inputs || !FLive.Ok) {
        lblDuongCau->setText(QStringLiteral("Đường cầu: chọn một cầu trong bảng"));
        return;
    }
    const TBridgePair pair{static_cast<uint8_t>(bridge->Pos1), static_cast<uint8_t>(bridge->Pos2)};
    const std::vector<TBridgeRoadDay> road =
        BridgeRoad(inputs->Rows, inputs->Lo, FLive.BaseIndex, FLive.Weekday, FLive.Kind, pair, bridge->Length + 1);
    lblDuongCau->setText(QStringLiteral("Đường cầu %1 · %2 → số %3, chạy %4 ngày")
                             .arg(bridge->Pos1)
                             .arg(bridge->Pos2)
                             .arg(TwoDigits(bridge->Number))
                             .arg(bridge->Length));
    grDuongCau->setRowCount(static_cast<int>(road.size()));
    for (int r = 0; r < static_cast<int>(road.size()); ++r) {
        const TBridgeRoadDay& day = road[static_cast<std::size_t>(r)];
        // day.Index indexes the same snapshot rows that BridgeRoad read.
        const TKQXSOptimized& row = inputs->Rows[static_cast<std::size_t>(day.Index)];
        grDuongCau->setItem(r, 0, Cell(DayText(row.Ngay)));
        grDuongCau->setItem(r, 1, Cell(MarkedPrize(row.Digits, bridge->Pos1)));
        grDuongCau->setItem(r, 2, Cell(MarkedPrize(row.Digits, bridge->Pos2)));
        // A negative Number is shown as a dash.
        grDuongCau->setItem(r, 3, Cell(day.Number >= 0 ? TwoDigits(day.Number) : QStringLiteral("—")));
        QString next = QStringLiteral("(ngày cần soi)");
        // A day without a next result is labelled as the day being looked at and left uncoloured.
        // Otherwise the cell is green for a hit and red for a miss.
        if (day.HasNext) {
            next = day.Hit ? QStringLiteral("✔ trúng") : QStringLiteral("✘ trượt");
        }
        auto* nextCell = Cell(next);
        if (day.HasNext) {
            nextCell->setBackground(day.Hit ? QColor(0xC8, 0xF0, 0xC8) : QColor(0xF8, 0xD0, 0xD0));
        }
        grDuongCau->setItem(r, 4, nextCell);
    }
}

// Copies every number that has at least one live bridge, in ascending order, as NumberListText
// writes them. A failed search copies an empty list. The tooltip tells how many numbers were
// copied.
void TfrmSoiCau::CopyLiveNumbers()
{
    std::vector<int> numbers;
    for (int n = 0; n < 100; ++n) {
        if (FLive.Ok && FLive.PerNumber[static_cast<std::size_t>(n)] > 0) {
            numbers.push_back(n);
        }
    }
    QGuiApplication::clipboard()->setText(ToQString(NumberListText(numbers, false)));
    btnSaoChep->setToolTip(QStringLiteral("Đã sao chép %1 số").arg(numbers.size()));
}

void TfrmSoiCau::closeEvent(QCloseEvent* event)
{
    // Stops any running scan before the base class handles the close.
    StopRates();
    QWidget::closeEvent(event);
}

// Keeps one window per owner: it reuses an existing direct child TfrmSoiCau or creates one. The
// owner's date field is connected only at creation, so repeat calls add no second connection.
// Every call then passes the store and the owner's current date before bringing the window
// forward.
void OpenSoiCauWindow(QWidget* owner, const TKQXSMemoryManager* store, QDateEdit* chosenDay)
{
    // Without data, only a message is shown and no window is created.
    if (store == nullptr || store->GetOptimizedCount() == 0) {
        ShowMessage(QStringLiteral("Chưa có dữ liệu RODA để soi cầu!"));
        return;
    }
    auto* window = owner->findChild<TfrmSoiCau*>(QString(), Qt::FindDirectChildrenOnly);
    if (window == nullptr) {
        window = new TfrmSoiCau(owner);
        if (chosenDay != nullptr) {
            QObject::connect(chosenDay, &QDateEdit::dateChanged, window,
                             [window](const QDate& day) { window->SetChosenDate(FromQDate(day)); });
        }
    }
    // The store is passed on every call, which also reruns the search.
    window->SetMemoryManager(store);
    if (chosenDay != nullptr) {
        window->SetChosenDate(FromQDate(chosenDay->date()));
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace morvanel

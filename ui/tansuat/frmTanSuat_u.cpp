#include "ui/tansuat/frmTanSuat_u.h"

#include "data/TextFormat.h"
#include "stats/DateRange.h"
#include "stats/Kinds.h"
#include "stats/Positions.h"
#include "stats/Search.h"
#include "stats/Statistics.h"
#include "ui/common/DateField.h"
#include "ui/common/MessageBox.h"
#include "ui/common/QtSupport.h"
#include "ui/common/WindowKeys.h"
#include "ui/tansuat/TanSuatChart.h"
#include "ui/tansuat/TanSuatModels.h"
#include "ui/tansuat/TanSuatSearchTab.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <string_view>

namespace morvanel {

namespace {

// The design's 685 pixels and the bet, strategy and price group beside its three groups.
constexpr int kClientWidth = 980;
// Fits a 1366 x 768 screen with its task bar and title bar; the grid and the chart take what the controls leave.
constexpr int kClientHeight = 680;

// Room for the settings' six rows (the rule, the frame and the buttons), and for the bet, the strategy with two rows
// of its inputs and the prices beside them.
constexpr int kGroupHeight = 215;

// Sets a flag for as long as the window writes one of its own linked controls, and clears it on every way out,
// so that the change event the write raises does not start another update.
class TUpdatingGuard
{
public:
    explicit TUpdatingGuard(bool& flag) : FFlag(flag) { FFlag = true; }
    ~TUpdatingGuard() { FFlag = false; }
    TUpdatingGuard(const TUpdatingGuard&) = delete;
    TUpdatingGuard& operator=(const TUpdatingGuard&) = delete;

private:
    bool& FFlag;
};

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAlignment(Qt::AlignCenter);
    return edit;
}

QDateEdit* MakePicker(QWidget* parent, const char* name)
{
    auto* picker = new TDateField(parent);
    picker->setObjectName(QString::fromLatin1(name));
    SetUpDatePicker(picker);
    picker->setAlignment(Qt::AlignCenter);
    return picker;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(align);
    return label;
}

int ReadCount(const QLineEdit* edit)
{
    return ParseCountText(edit->text().toStdString());
}

} // namespace

TfrmTanSuat::TfrmTanSuat(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmTanSuat"));
    setWindowTitle(QStringLiteral("Test Ngược Kết Quả Loại Dàn Trong Quá Khứ"));
    if (QFontDatabase::hasFamily(QStringLiteral("Segoe UI"))) {
        QFont f = font();
        f.setFamily(QStringLiteral("Segoe UI"));
        setFont(f);
    }
    BuildControls();
    FormCreate();

    SetUpKeyboard();
    FitScreen();
}

TfrmTanSuat::~TfrmTanSuat()
{
    // The store is borrowed: drop the reference, never free it.
    FMemoryManager = nullptr;
}

void TfrmTanSuat::BuildControls()
{
    BuildDateGroup();
    BuildRuleGroup();
    // Group 3: the positions.
    GroupBox3 = new QGroupBox(QStringLiteral("Chọn Vị Trí"), this);
    mmChonViTri = new QPlainTextEdit(GroupBox3);
    mmChonViTri->setObjectName(QStringLiteral("mmChonViTri"));
    auto* box3 = new QVBoxLayout(GroupBox3);
    box3->addWidget(MakeLabel(GroupBox3, QStringLiteral("Nhập Vị Trí Cần Lọc:")));
    box3->addWidget(mmChonViTri, 1);

    // Group 4: the bet, the strategy with its inputs, and the prices.
    BuildStrategyGroup();

    auto* groups = new QHBoxLayout();
    groups->setSpacing(4);
    // As high as the settings need in the font in use, and never lower than the design's height.
    int groupHeight = kGroupHeight;
    for (const QGroupBox* box : {GroupBox1, GroupBox2, GroupBox3, GroupBox4}) {
        groupHeight = std::max(groupHeight, box->minimumSizeHint().height());
    }
    for (QGroupBox* box : {GroupBox1, GroupBox2, GroupBox3, GroupBox4}) {
        box->setFixedHeight(groupHeight);
    }
    groups->addWidget(GroupBox1, 24);
    groups->addWidget(GroupBox2, 27);
    groups->addWidget(GroupBox3, 20);
    groups->addWidget(GroupBox4, 29);

    BuildSummaryLines();
    BuildResultTabs();

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->setSpacing(4);
    main->addLayout(groups);
    main->addWidget(lblKetQua);
    main->addWidget(lblNgauNhien);
    main->addWidget(tabKetQua, 1);

    connect(btnTestNguoc, &QPushButton::clicked, this, [this] { btnTestNguocClick(); });
    connect(btnXuatCSV, &QPushButton::clicked, this, [this] { btnXuatCSVClick(); });
    connect(btnDemLai, &QPushButton::clicked, this, [this] { btnDemLaiClick(); });
}

// Group 1: the date range, the day count and the look-back.
void TfrmTanSuat::BuildDateGroup()
{
    GroupBox1 = new QGroupBox(QStringLiteral("Chọn Ngày Test Ngược"), this);
    DateTimePicker1 = MakePicker(GroupBox1, "DateTimePicker1");
    DateTimePicker2 = MakePicker(GroupBox1, "DateTimePicker2");
    Edit1 = MakeEdit(GroupBox1, "Edit1", QStringLiteral("30"));
    Edit2 = MakeEdit(GroupBox1, "Edit2", QStringLiteral("30"));
    auto* grid1 = new QGridLayout(GroupBox1);
    grid1->addWidget(MakeLabel(GroupBox1, QStringLiteral("Từ Ngày:")), 0, 0);
    grid1->addWidget(DateTimePicker1, 0, 1);
    grid1->addWidget(MakeLabel(GroupBox1, QStringLiteral("Đến Ngày:")), 1, 0);
    grid1->addWidget(DateTimePicker2, 1, 1);
    grid1->addWidget(MakeLabel(GroupBox1, QStringLiteral("Số Ngày Test Ngược:")), 2, 0);
    grid1->addWidget(Edit1, 2, 1);
    grid1->addWidget(MakeLabel(GroupBox1, QStringLiteral("Số Ngày TK:")), 3, 0);
    grid1->addWidget(Edit2, 3, 1);
    grid1->setColumnStretch(1, 1);
}

// Group 2: how the set is built, and the buttons.
void TfrmTanSuat::BuildRuleGroup()
{
    GroupBox2 = new QGroupBox(QStringLiteral("Cài Đặt Cách Lấy Dàn"), this);
    cboCachLay = new QComboBox(GroupBox2);
    cboCachLay->setObjectName(QStringLiteral("cboCachLay"));
    // Index 0 is the exclude mode and the ascending order: the run reads them so.
    cboCachLay->addItems({ToQString(ModeText(true)), ToQString(ModeText(false))});
    cboSapXep = new QComboBox(GroupBox2);
    cboSapXep->setObjectName(QStringLiteral("cboSapXep"));
    cboSapXep->addItems({ToQString(OrderText(true)), ToQString(OrderText(false))});
    SLDau = MakeEdit(GroupBox2, "SLDau", QStringLiteral("1"));
    SLDuoi = MakeEdit(GroupBox2, "SLDuoi", QStringLiteral("1"));
    SLTong = MakeEdit(GroupBox2, "SLTong", QStringLiteral("1"));
    SLCham = MakeEdit(GroupBox2, "SLCham", QStringLiteral("1"));
    btnTestNguoc = new QPushButton(QStringLiteral("Test Ngược"), GroupBox2);
    btnTestNguoc->setObjectName(QStringLiteral("btnTestNguoc"));
    QFont bold = btnTestNguoc->font();
    bold.setBold(true);
    btnTestNguoc->setFont(bold);
    QPalette brown = btnTestNguoc->palette();
    brown.setColor(QPalette::ButtonText, QColor(0xA5, 0x2A, 0x2A));
    btnTestNguoc->setPalette(brown);
    btnXuatCSV = new QPushButton(QStringLiteral("Xuất CSV"), GroupBox2);
    btnXuatCSV->setObjectName(QStringLiteral("btnXuatCSV"));
    auto* grid2 = new QGridLayout(GroupBox2);
    grid2->addWidget(MakeLabel(GroupBox2, QStringLiteral("Cách Lấy:")), 0, 0, 1, 2);
    grid2->addWidget(cboCachLay, 0, 2, 1, 2);
    grid2->addWidget(MakeLabel(GroupBox2, QStringLiteral("Sắp Xếp:")), 1, 0, 1, 2);
    grid2->addWidget(cboSapXep, 1, 2, 1, 2);
    QLineEdit* const counts[kKindCount] = {SLDau, SLDuoi, SLTong, SLCham};
    for (int k = 0; k < kKindCount; ++k) {
        grid2->addWidget(MakeLabel(GroupBox2, ToQString(kKindNames[static_cast<std::size_t>(k)]), Qt::AlignCenter), 2,
                         k);
        grid2->addWidget(counts[k], 3, k);
        grid2->setColumnStretch(k, 1);
    }
    cboKhung = new QComboBox(GroupBox2);
    cboKhung->setObjectName(QStringLiteral("cboKhung"));
    for (int k = 1; k <= kMaxFrame; ++k) {
        cboKhung->addItem(QStringLiteral("%1 ngày").arg(k));
    }
    cboKhung->setToolTip(QStringLiteral("Nuôi khung: dàn của một ngày được chơi lại những ngày sau, đến khi trúng "
                                        "hoặc hết khung; khung mới bắt đầu ngày kế tiếp"));
    grid2->addWidget(MakeLabel(GroupBox2, QStringLiteral("Nuôi khung:")), 4, 0, 1, 2);
    grid2->addWidget(cboKhung, 4, 2, 1, 2);
    grid2->addWidget(btnTestNguoc, 5, 0, 1, 2);
    grid2->addWidget(btnXuatCSV, 5, 2, 1, 2);
    grid2->setVerticalSpacing(4);
}

// The summary and the chance line under the groups.
void TfrmTanSuat::BuildSummaryLines()
{
    // The summary: users copy it, so its text can be selected.
    lblKetQua = new QLabel(this);
    lblKetQua->setObjectName(QStringLiteral("lblKetQua"));
    lblKetQua->setWordWrap(true);
    lblKetQua->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblKetQua->setMinimumHeight(48);
    lblKetQua->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont result = lblKetQua->font();
    result.setPixelSize(20);
    result.setBold(true);
    result.setItalic(true);
    lblKetQua->setFont(result);
    QPalette red = lblKetQua->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    red.setColor(QPalette::Text, Qt::red);
    lblKetQua->setPalette(red);

    lblNgauNhien = new QLabel(this);
    lblNgauNhien->setObjectName(QStringLiteral("lblNgauNhien"));
    lblNgauNhien->setWordWrap(true);
    lblNgauNhien->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lblNgauNhien->setToolTip(
        QStringLiteral("So với ngẫu nhiên: z là số độ lệch chuẩn mà Tổng Cộng cách kỳ vọng khi kết quả hoàn toàn may "
                       "rủi; p là xác suất may rủi cho kết quả lệch ít nhất như vậy. p dưới 0,05 mới là khác may rủi. "
                       "Thử nhiều quy tắc thì quy tắc tốt nhất trông tốt chỉ do may rủi: p sau khi tính số lần thử là "
                       "xác suất để quy tắc tốt nhất trong ngần ấy quy tắc đạt p như vậy. Quy tắc chọn từ Tối Ưu chỉ "
                       "được đánh giá trên những ngày không dùng để chọn nó."));
}

// The result tabs (table, chart, search) with the tries counter in their corner.
void TfrmTanSuat::BuildResultTabs()
{
    // The tries the chance line is corrected for, and the button that starts counting them again: beside the tabs,
    // where they take no room from the lines above or the rows below.
    lblDaThu = new QLabel(this);
    lblDaThu->setObjectName(QStringLiteral("lblDaThu"));
    lblDaThu->setToolTip(QStringLiteral("Số quy tắc khác nhau (cách lấy, sắp xếp, số lượng, số ngày TK, vị trí, nuôi "
                                        "khung) đã Test Ngược trên những khoảng ngày chồng lên khoảng này"));
    btnDemLai = new QPushButton(QStringLiteral("Đếm lại"), this);
    btnDemLai->setObjectName(QStringLiteral("btnDemLai"));
    btnDemLai->setToolTip(QStringLiteral("Bắt đầu đếm lại số quy tắc đã thử"));

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    SetUpRowGrid(DBGrid1, 22);
    DBGrid1->setAlternatingRowColors(true);
    // A column without a width of its own (RODA) takes the grid's default, 64 pixels as in the classic data grid;
    // the six columns then fit the window without a horizontal scroll bar.
    DBGrid1->horizontalHeader()->setDefaultSectionSize(64);
    DBGrid1->horizontalHeader()->setStretchLastSection(false);

    FChart = new TTanSuatChart(this);
    FChart->setObjectName(QStringLiteral("chartTongCong"));

    tabKetQua = new QTabWidget(this);
    tabKetQua->setObjectName(QStringLiteral("tabKetQua"));
    tabKetQua->addTab(DBGrid1, QStringLiteral("Bảng Kết Quả"));
    tabKetQua->addTab(FChart, QStringLiteral("Biểu Đồ"));
    AddSearchTab(*this);
    auto* tries = new QWidget(tabKetQua);
    auto* triesRow = new QHBoxLayout(tries);
    triesRow->setContentsMargins(0, 0, 2, 2);
    triesRow->setSpacing(6);
    triesRow->addWidget(lblDaThu);
    triesRow->addWidget(btnDemLai);
    tabKetQua->setCornerWidget(tries, Qt::TopRightCorner);
}

void TfrmTanSuat::FormCreate()
{
    FMemoryManager = nullptr;
    FUpdatingControls = false;
    Edit1->setText(QStringLiteral("30"));
    const TDateValue today = Today();
    DateTimePicker1->setDate(ToQDate(today - 30));
    DateTimePicker2->setDate(ToQDate(today - 1));
    cboCachLay->setCurrentIndex(0);
    cboSapXep->setCurrentIndex(0);
    Edit2->setText(QStringLiteral("30"));

    // Attached only now, so that setting the defaults above does not move the from-date.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this] { DateTimePicker1Change(); });
    connect(DateTimePicker2, &QDateEdit::dateChanged, this, [this] { DateTimePicker2Change(); });

    CreateResultTable();
    ShowRulesTried(0);
}

void TfrmTanSuat::CreateResultTable()
{
    FMemTableRes = new TTanSuatResultModel(this);
    FReplayRes = new TTanSuatReplayModel(this);
    ShowTable(false);
}

bool TfrmTanSuat::ShowsReplay() const
{
    return DBGrid1->model() == FReplayRes;
}

void TfrmTanSuat::ShowTable(bool replay)
{
    // A model set anew keeps the header's hidden sections by number: every column's width and visibility is set
    // again.
    QHeaderView* header = DBGrid1->horizontalHeader();
    if (replay) {
        if (DBGrid1->model() != FReplayRes) {
            DBGrid1->setModel(FReplayRes);
        }
        for (int c = 0; c < TTanSuatReplayModel::ColKhung; ++c) {
            DBGrid1->setColumnHidden(c, false);
        }
        header->resizeSection(TTanSuatReplayModel::ColSTT, 40);
        header->resizeSection(TTanSuatReplayModel::ColNgay, 100);
        header->resizeSection(TTanSuatReplayModel::ColSoChoi, 280);
        header->resizeSection(TTanSuatReplayModel::ColVe, 130);
        header->resizeSection(TTanSuatReplayModel::ColTrung, 60);
        header->resizeSection(TTanSuatReplayModel::ColLaiLo, 80);
        header->resizeSection(TTanSuatReplayModel::ColTongCong, 100);
        header->resizeSection(TTanSuatReplayModel::ColKhung, 50);
        DBGrid1->setColumnHidden(TTanSuatReplayModel::ColKhung, FReplayRes->Result().Frame <= 1);
        return;
    }
    if (DBGrid1->model() != FMemTableRes) {
        DBGrid1->setModel(FMemTableRes);
    }
    for (int c = 0; c < TTanSuatResultModel::ColKhung; ++c) {
        DBGrid1->setColumnHidden(c, false);
    }
    header->resizeSection(TTanSuatResultModel::ColSTT, 40);
    header->resizeSection(TTanSuatResultModel::ColNgay, 100);
    header->resizeSection(TTanSuatResultModel::ColDanLoai, 250);
    header->resizeSection(TTanSuatResultModel::ColThangThua, 70);
    header->resizeSection(TTanSuatResultModel::ColTongCong, 100);
    header->resizeSection(TTanSuatResultModel::ColKhung, 50);
    header->resizeSection(TTanSuatResultModel::ColPhan, 50);
    const int frame = FMemTableRes->Frame();
    const bool parts = FMemTableRes->ShowsParts();
    DBGrid1->setColumnHidden(TTanSuatResultModel::ColKhung, frame <= 1);
    DBGrid1->setColumnHidden(TTanSuatResultModel::ColPhan, !parts);
    // The frame and part columns take their room from the rule text, whose whole text is in its tooltip.
    header->resizeSection(TTanSuatResultModel::ColDanLoai, 250 - (frame > 1 ? 40 : 0) - (parts ? 50 : 0));
}

void TfrmTanSuat::SetMemoryManager(TKQXSMemoryManager* AMemoryManager)
{
    FMemoryManager = AMemoryManager;
    if (!FMemoryManager || FMemoryManager->GetOptimizedCount() == 0) {
        return;
    }
    // The opening range ends yesterday; a store that stops earlier (the bundled history, a player offline) would
    // only refuse it, so it ends at the newest stored day instead.
    const TDateValue newest = DateOf(FMemoryManager->OptimizedRows().back().Ngay);
    const TDateValue toDate = FromQDate(DateTimePicker2->date());
    if (toDate == Today() - 1 && newest < toDate) {
        {
            TUpdatingGuard guard(FUpdatingControls);
            DateTimePicker2->setDate(ToQDate(newest));
        }
        UpdateStartDate();
    }
}

int TfrmTanSuat::CountDrawsInRange(TDateValue fromDate, TDateValue toDate) const
{
    if (!FMemoryManager) {
        return 0;
    }
    return morvanel::CountDrawsInRange(FMemoryManager->OptimizedRows(), fromDate, toDate);
}

TDateValue TfrmTanSuat::FindStartDate(int n, TDateValue day) const
{
    if (!FMemoryManager) {
        return day;
    }
    return morvanel::FindStartDate(FMemoryManager->OptimizedRows(), n, day);
}

void TfrmTanSuat::UpdateStartDate()
{
    int count = 0;
    if (!TryParseInt(Edit1->text().toStdString(), count) || count <= 0) {
        return;
    }
    const TDateValue toDate = FromQDate(DateTimePicker2->date());
    const TDateValue start = FindStartDate(count, toDate);
    TUpdatingGuard guard(FUpdatingControls);
    DateTimePicker1->setDate(ToQDate(start));
    if (FMemoryManager) {
        const int stored = CountDrawsInRange(
            FMemoryManager->GetOptimizedCount() > 0 ? DateOf(FMemoryManager->OptimizedRows().front().Ngay) : toDate,
            toDate);
        if (stored > 0 && count > stored) {
            Edit1->setText(QString::number(stored)); // the count the range really holds
        }
    }
}

void TfrmTanSuat::UpdateDayCount()
{
    const TDateValue fromDate = FromQDate(DateTimePicker1->date());
    const TDateValue toDate = FromQDate(DateTimePicker2->date());
    if (fromDate > toDate) {
        return;
    }
    const int count = CountDrawsInRange(fromDate, toDate);
    TUpdatingGuard guard(FUpdatingControls);
    Edit1->setText(QString::number(count));
}

void TfrmTanSuat::Edit1Change()
{
    if (!FUpdatingControls) {
        UpdateStartDate();
    }
}

void TfrmTanSuat::DateTimePicker1Change()
{
    if (!FUpdatingControls) {
        UpdateDayCount();
    }
}

void TfrmTanSuat::DateTimePicker2Change()
{
    if (!FUpdatingControls) {
        UpdateStartDate();
    }
}

void TfrmTanSuat::btnTestNguocClick()
{
    if (RunsBackTest()) {
        RunBackTestOfRule();
    } else {
        RunStrategyReplay();
    }
}

void TfrmTanSuat::RunBackTestOfRule()
{
    TBackTestParams params;
    try {
        params.Positions = ParseTestPositions(mmChonViTri->toPlainText().toStdString());
    } catch (const TPositionError& e) {
        ShowRunRefused(ToQString(e.what()));
        return;
    }
    if (!ReadPayout(params.Payout)) {
        ShowRunRefused(QStringLiteral("Tỷ lệ trả thưởng \"%1\" không hợp lệ (1-100)").arg(edtTraThuong->text()));
        return;
    }
    params.Frame = cboKhung->currentIndex() + 1;
    params.Chosen = FChosen;
    params.FromDate = FromQDate(DateTimePicker1->date());
    params.ToDate = FromQDate(DateTimePicker2->date());
    params.LookBack = ParseLookBack(Edit2->text().toStdString()); // not an integer: 30

    lblKetQua->setText(ToQString(kBackTestBusyText));
    lblNgauNhien->clear();
    QCoreApplication::processEvents(); // one pump, so that the busy text shows before the work

    params.ExcludeMode = cboCachLay->currentIndex() == 0;
    params.Ascending = cboSapXep->currentIndex() == 0;
    params.HeadCount = ReadCount(SLDau);
    params.TailCount = ReadCount(SLDuoi);
    params.SumCount = ReadCount(SLTong);
    params.TouchCount = ReadCount(SLCham);

    params.RulesTriedByHand = FTries.CountWith(params);

    const std::span<const TKQXSOptimized> rows =
        FMemoryManager ? FMemoryManager->OptimizedRows() : std::span<const TKQXSOptimized>();
    TBackTestResult result;
    try {
        result = RunBackTest(rows, params);
    } catch (const std::exception& e) {
        // The table was to be emptied before the first row; nothing of the failed run is shown as a result.
        FMemTableRes->SetRuleTitle(ToQString(params.ExcludeMode ? kRuleTitleExclude : kRuleTitleTake));
        FTongCong = 0;
        FMemTableRes->Clear();
        ShowTable(false);
        FChart->SetRows({});
        ShowRunRefused(ToQString(e.what()));
        return;
    }
    if (!result.Ok) {
        ShowRunRefused(ToQString(result.Refusal));
        return;
    }
    ShowRulesTried(FTries.Record(params));
    ShowRunResult(std::move(result));
}

void TfrmTanSuat::btnDemLaiClick()
{
    FTries.Clear();
    ShowRulesTried(0);
}

void TfrmTanSuat::ShowRulesTried(int64_t count)
{
    FRulesTriedShown = count;
    lblDaThu->setText(QStringLiteral("Đã thử: %1 quy tắc").arg(ToQString(FormatGrouped(count))));
}

void TfrmTanSuat::ShowRunResult(TBackTestResult result)
{
    FMemTableRes->SetRuleTitle(ToQString(result.RuleTitle));
    FTongCong = result.TongCong;
    // One model reset: the grid redraws once, however many rows.
    FMemTableRes->SetRows(std::move(result.Rows));
    FMemTableRes->SetFrame(result.Frame);
    FMemTableRes->SetShowsParts(result.Chosen.Given);
    ShowTable(false);
    if (FMemTableRes->rowCount() > 0) {
        DBGrid1->setCurrentIndex(FMemTableRes->index(0, 0));
        DBGrid1->scrollToTop();
    }
    FChart->SetRows(FMemTableRes->Rows());
    const std::vector<TBackTestRow>& shown = FMemTableRes->Rows();
    FShownRange = shown.empty()
                      ? QString()
                      : ToQString(FormatDateDMY(shown.back().Ngay) + " - " + FormatDateDMY(shown.front().Ngay));
    lblKetQua->setText(ToQString(result.Summary));
    QStringList lines;
    for (const std::string* line : {&result.Parts.ChosenPartLine, &result.FrameLine, &result.ChosenLine,
                                    &result.ChanceLine, &result.MissingLine}) {
        if (!line->empty()) {
            lines << ToQString(*line);
        }
    }
    lblNgauNhien->setText(lines.join(QLatin1Char('\n')));
}

void TfrmTanSuat::ShowRunRefused(const QString& why)
{
    ShowRunOld(why);
    ShowMessage(why);
}

void TfrmTanSuat::ShowRunOld(const QString& why)
{
    // Nothing of the old run may read as the answer to the new settings.
    lblKetQua->setText(why);
    lblNgauNhien->setText(DBGrid1->model()->rowCount() > 0
                              ? QStringLiteral("Bảng dưới là kết quả lần chạy trước (%1).").arg(FShownRange)
                              : QString());
}

bool TfrmTanSuat::ReadPayout(int& payout) const
{
    int value = 0;
    if (!TryParseInt(edtTraThuong->text().trimmed().toStdString(), value) || value < 1 || value > kMaxPayout) {
        return false;
    }
    payout = value;
    return true;
}

void OpenBackTestWindow(QWidget* owner, TfrmTanSuat*& window, TKQXSMemoryManager* store,
                        const TBackTestWindowFactory& create)
{
    if (!store) {
        ShowMessage(ToQString(kMsgNoStatisticsData));
        return;
    }
    if (store->GetOptimizedCount() == 0) {
        ShowMessage(QStringLiteral("Dữ liệu RODA trống!"));
        return;
    }
    try {
        if (!window) {
            window = create ? create(owner) : new TfrmTanSuat(owner);
        }
        window->SetMemoryManager(store);
        window->show();
        window->raise();
        window->activateWindow();
    } catch (const std::exception& e) {
        ShowMessage(QStringLiteral("Lỗi mở form Tần Suất: ") + ToQString(e.what()));
    }
}

void TfrmTanSuat::closeEvent(QCloseEvent* event)
{
    SaveSettings();
    QWidget::closeEvent(event);
}

void TfrmTanSuat::SetUpKeyboard()
{
    // Enter in any field runs the back-test, or the search in the search tab; Esc closes the window; Tab leaves
    // the grid and the position list instead of moving inside them.
    TWindowKeys keys;
    keys.Enter = {{this, btnTestNguoc}};
    if (auto* search = findChild<TTanSuatSearchTab*>(QStringLiteral("tabToiUu"))) {
        keys.Enter.emplace_back(search, search->btnTim);
    }
    SetUpWindowKeys(this, keys);
    // A hand-made change of the rule's settings makes it a rule of the player's own.
    for (QLineEdit* edit : {Edit2, SLDau, SLDuoi, SLTong, SLCham, edtTraThuong}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { DropChosenOrigin(); });
    }
    for (QComboBox* box : {cboCachLay, cboSapXep, cboKhung}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this] { DropChosenOrigin(); });
    }
    connect(mmChonViTri, &QPlainTextEdit::textChanged, this, [this] { DropChosenOrigin(); });
    // The focus follows the screen: left group top to bottom, then the settings, the positions, the bet with the
    // strategy's inputs and the prices, the tries, the results. Fields of a strategy not chosen are hidden and
    // skipped.
    QWidget* const order[] = {DateTimePicker1, DateTimePicker2, Edit1,       Edit2,        cboCachLay, cboSapXep,
                              SLDau,           SLDuoi,          SLTong,      SLCham,       cboKhung,   btnTestNguoc,
                              btnXuatCSV,      mmChonViTri,     cboKieuChoi, cboChienLuoc, edtDan,     btnLayDan,
                              cboLoaiCau,      edtCauNgay,      edtCauTop,   edtGanTop,    edtFileSo,  btnChonFile,
                              edtCuoc,         edtTraThuong,    btnDemLai,   tabKetQua,    DBGrid1};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
}

void TfrmTanSuat::FitScreen()
{
    // Inside the screen's free area whatever its size and scaling (1366 x 768 at 100 %, 1920 x 1080 at 150 %):
    // the grid and the chart take what the controls leave, and shrink first.
    int width = kClientWidth;
    int height = kClientHeight;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        constexpr int kFrameAllowance = 40; // title bar and borders
        width = std::min(width, free.width());
        height = std::min(height, free.height() - kFrameAllowance);
    }
    resize(width, height);
    CentreOnScreen(this);
}

} // namespace morvanel

// The back-test window's bet, strategy and prices, and the run of a replay: any strategy on any bet, through
// RunReplay, shown in the window's grid, chart and lines.
#include "ui/tansuat/frmTanSuat_u.h"

#include "data/TextFormat.h"
#include "stats/DanBuilder.h"
#include "stats/LoDays.h"
#include "stats/Positions.h"
#include "stats/Statistics.h"
#include "ui/common/FileDialog.h"
#include "ui/common/MessageBox.h"
#include "ui/common/QtSupport.h"
#include "ui/tansuat/TanSuatChart.h"
#include "ui/tansuat/TanSuatModels.h"
#include "ui/taodan/TaoDan.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

#include <algorithm>
#include <exception>

namespace morvanel {

namespace {

// The bridges a strategy can play: the exclusion bridges name numbers to leave out.
constexpr std::array<TBridgeKind, 5> kPlayableBridges{TBridgeKind::BachThu, TBridgeKind::Lon, TBridgeKind::HaiNhay,
                                                      TBridgeKind::CaCap, TBridgeKind::De};
// Upper bound for the Top fields of the bridge and gan strategies; ReadReplayParams refuses any
// typed count above it, so 100 passes and 101 fails.
constexpr int kMaxTop = 100;
// Only the starting text of the gan page's Top field; the typed value is checked later against
// 1..kMaxTop like any other.
constexpr int kDefaultGanTop = 10;

// Builds a centred line edit owned by parent with the given object name and tooltip; the free-text
// fields of the strategy pages are left-aligned after this call.
QLineEdit* MakeField(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAlignment(Qt::AlignCenter);
    edit->setToolTip(tip);
    return edit;
}

// A page of the strategy's inputs: no margins of its own, so that its fields line up with the group's.
QGridLayout* PageGrid(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(4);
    return grid;
}

// A wrapped, top-left label in grey for the strategies with no inputs of their own; the grey goes
// in the palette's WindowText role, the role a QLabel draws its text with.
QLabel* Hint(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette grey = label->palette();
    grey.setColor(QPalette::WindowText, QColor(0x60, 0x60, 0x60));
    label->setPalette(grey);
    return label;
}

// Returns -1 when no item carries value; setCurrentIndex(-1) leaves the box with no current item,
// and BetKind and StrategyKind then fall back to De and Rule because currentData is invalid.
int IndexOfData(const QComboBox* box, int value)
{
    return box->findData(value);
}

// A whole number low..high typed in a field; false (with the message naming the text) when it is not one.
bool ReadWhole(const QLineEdit* edit, int low, int high, const QString& name, int& out, QString& why)
{
    int value = 0;
    // The text is trimmed before parsing, so " 12 " reads as 12; the bounds are inclusive, so with
    // low 1 and high 100 both 1 and 100 pass while 0 and 101 fail. On failure out keeps its old
    // value.
    if (!TryParseInt(edit->text().trimmed().toStdString(), value) || value < low || value > high) {
        why = QStringLiteral("%1 \"%2\" không hợp lệ (%3-%4)")
                  .arg(name, edit->text(), ToQString(FormatGrouped(low)), ToQString(FormatGrouped(high)));
        return false;
    }
    out = value;
    return true;
}

} // namespace

// Long on purpose: the group is one grid whose rows are the strategies' pages, built in the order they are seen.
void TfrmTanSuat::BuildStrategyGroup()
{
    // Each combo item carries its kind's numeric value as data, so the chosen bet and strategy are
    // read back from the data and do not depend on the item's position.
    GroupBox4 = new QGroupBox(QStringLiteral("Kiểu Chơi Và Chiến Lược"), this);
    cboKieuChoi = new QComboBox(GroupBox4);
    cboKieuChoi->setObjectName(QStringLiteral("cboKieuChoi"));
    cboKieuChoi->setToolTip(QStringLiteral("Chơi gì: lô, xiên, đề, đầu/đuôi đề, 3 càng; mỗi kiểu có giá của nó"));
    for (const TBetKind bet : kBetKinds) {
        cboKieuChoi->addItem(ToQString(BetKindLabel(bet)), static_cast<int>(bet));
    }
    // De with Rule (set below) makes RunsBackTest true, so the window opens on the ranked
    // back-test. No handler is connected yet, so these selections reset nothing.
    cboKieuChoi->setCurrentIndex(IndexOfData(cboKieuChoi, static_cast<int>(TBetKind::De)));
    cboChienLuoc = new QComboBox(GroupBox4);
    cboChienLuoc->setObjectName(QStringLiteral("cboChienLuoc"));
    cboChienLuoc->setToolTip(
        QStringLiteral("Số của mỗi ngày lấy từ đâu; chiến lược chỉ nhìn những ngày trước ngày chơi"));
    for (const TStrategyKind kind : kStrategyKinds) {
        cboChienLuoc->addItem(ToQString(StrategyKindLabel(kind)), static_cast<int>(kind));
    }
    cboChienLuoc->setCurrentIndex(IndexOfData(cboChienLuoc, static_cast<int>(TStrategyKind::Rule)));

    // One page per strategy, in the order of kStrategyKinds.
    stkChienLuoc = new QStackedWidget(GroupBox4);
    stkChienLuoc->setObjectName(QStringLiteral("stkChienLuoc"));
    // The pages are added in kStrategyKinds order, so a kind's position in that array is its page
    // index, which UpdateChoiceControls looks up with std::find.
    for (const TStrategyKind kind : kStrategyKinds) {
        auto* page = new QWidget(stkChienLuoc);
        QGridLayout* grid = PageGrid(page);
        switch (kind) {
        case TStrategyKind::Rule:
            grid->addWidget(Hint(page, QStringLiteral("Dàn của mỗi ngày theo Cài Đặt Cách Lấy Dàn và Chọn Vị Trí")), 0,
                            0);
            break;
        case TStrategyKind::Set:
            // The set field is left-aligned because its text is a list of numbers; the button
            // below fills it from an open set-builder window (btnLayDanClick).
            edtDan =
                MakeField(page, "edtDan", QString(),
                          QStringLiteral("Dàn chơi mọi ngày, ví dụ 13 54 83 (đầu/đuôi đề: chữ số; 3 càng: 000-999)"));
            edtDan->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            btnLayDan = new QPushButton(QStringLiteral("Lấy từ Tạo Dàn"), page);
            btnLayDan->setObjectName(QStringLiteral("btnLayDan"));
            btnLayDan->setToolTip(QStringLiteral("Lấy dàn đang có trong cửa sổ Tạo Dàn đang mở"));
            grid->addWidget(new QLabel(QStringLiteral("Dàn:"), page), 0, 0);
            grid->addWidget(edtDan, 0, 1);
            grid->addWidget(btnLayDan, 1, 0, 1, 2);
            break;
        case TStrategyKind::Cau:
            cboLoaiCau = new QComboBox(page);
            cboLoaiCau->setObjectName(QStringLiteral("cboLoaiCau"));
            cboLoaiCau->setToolTip(QStringLiteral("Chơi các số mà cầu loại này đang chạy trỏ tới, từ ngày hôm trước"));
            for (const TBridgeKind bridge : kPlayableBridges) {
                cboLoaiCau->addItem(ToQString(BridgeKindLabel(bridge)), static_cast<int>(bridge));
            }
            // Starts at kDefaultBridgeDays; its tooltip shows the same range that ReadReplayParams
            // enforces on it.
            edtCauNgay = MakeField(page, "edtCauNgay", QString::number(kDefaultBridgeDays),
                                   QStringLiteral("Chỉ tính cầu đã chạy ít nhất chừng ấy ngày (%1-%2)")
                                       .arg(kMinBridgeDays)
                                       .arg(kMaxBridgeDays));
            // Left empty on purpose: an empty Top is read as 0, meaning every number some bridge
            // points to, and the placeholder says so.
            edtCauTop =
                MakeField(page, "edtCauTop", QString(),
                          QStringLiteral("Chơi M số có nhiều cầu trỏ tới nhất (1-100); để trống: mọi số có cầu"));
            edtCauTop->setPlaceholderText(QStringLiteral("tất cả"));
            grid->addWidget(new QLabel(QStringLiteral("Cầu:"), page), 0, 0);
            grid->addWidget(cboLoaiCau, 0, 1, 1, 3);
            grid->addWidget(new QLabel(QStringLiteral("Chạy ≥"), page), 1, 0);
            grid->addWidget(edtCauNgay, 1, 1);
            grid->addWidget(new QLabel(QStringLiteral("Top"), page), 1, 2);
            grid->addWidget(edtCauTop, 1, 3);
            break;
        case TStrategyKind::Gan:
            edtGanTop = MakeField(page, "edtGanTop", QString::number(kDefaultGanTop),
                                  QStringLiteral("Chơi M số lâu chưa về lô nhất (1-100)"));
            grid->addWidget(new QLabel(QStringLiteral("Số lô gan chơi:"), page), 0, 0);
            grid->addWidget(edtGanTop, 0, 1);
            break;
        case TStrategyKind::Roi:
            grid->addWidget(Hint(page, QStringLiteral("Chơi các số lô về hôm trước")), 0, 0);
            break;
        case TStrategyKind::File:
            edtFileSo = MakeField(page, "edtFileSo", QString(),
                                  QStringLiteral("File CSV có dòng tiêu đề Ngay,So rồi mỗi ngày một dòng, ví dụ "
                                                 "2026-08-20,13 54 83; ngày không có dòng thì không chơi"));
            edtFileSo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            btnChonFile = new QPushButton(QStringLiteral("Chọn file…"), page);
            btnChonFile->setObjectName(QStringLiteral("btnChonFile"));
            grid->addWidget(new QLabel(QStringLiteral("File:"), page), 0, 0);
            grid->addWidget(edtFileSo, 0, 1);
            grid->addWidget(btnChonFile, 1, 0, 1, 2);
            break;
        }
        // The last column takes the spare width. Pages use rows 0 and 1 at most, so the empty row
        // 2 takes the spare height and keeps the inputs at the top of the page.
        grid->setColumnStretch(grid->columnCount() - 1, 1);
        grid->setRowStretch(2, 1);
        stkChienLuoc->addWidget(page);
    }

    // The prices: a stake and a payout, named as the bet names them.
    grpGia = new QGroupBox(QStringLiteral("Giá"), GroupBox4);
    grpGia->setObjectName(QStringLiteral("grpGia"));
    // The stake starts from De's default, but the payout starts from kDefaultPayout rather than
    // prices.Payout; ResetPrices writes both from DefaultPrices only when the bet changes.
    const TBetPrices prices = DefaultPrices(TBetKind::De);
    lblCuoc = new QLabel(grpGia);
    edtCuoc = MakeField(grpGia, "edtCuoc", QString::number(prices.Stake), QString());
    lblTraThuong = new QLabel(grpGia);
    edtTraThuong = MakeField(grpGia, "edtTraThuong", QString::number(kDefaultPayout), QString());
    // The buddies give keyboard focus to the fields; the labels' own text is written later by
    // UpdateChoiceControls, according to the bet.
    lblCuoc->setBuddy(edtCuoc);
    lblTraThuong->setBuddy(edtTraThuong);
    auto* gia = new QGridLayout(grpGia);
    gia->setContentsMargins(6, 2, 6, 4);
    gia->addWidget(lblCuoc, 0, 0);
    gia->addWidget(edtCuoc, 0, 1);
    gia->addWidget(lblTraThuong, 0, 2);
    gia->addWidget(edtTraThuong, 0, 3);
    gia->setColumnStretch(1, 1);
    gia->setColumnStretch(3, 1);

    auto* grid4 = new QGridLayout(GroupBox4);
    grid4->setVerticalSpacing(4);
    auto* kieuChoi = new QLabel(QStringLiteral("Kiểu chơi:"), GroupBox4);
    kieuChoi->setBuddy(cboKieuChoi);
    auto* chienLuoc = new QLabel(QStringLiteral("Chiến lược:"), GroupBox4);
    chienLuoc->setBuddy(cboChienLuoc);
    grid4->addWidget(kieuChoi, 0, 0);
    grid4->addWidget(cboKieuChoi, 0, 1);
    grid4->addWidget(chienLuoc, 1, 0);
    grid4->addWidget(cboChienLuoc, 1, 1);
    grid4->addWidget(stkChienLuoc, 2, 0, 1, 2);
    grid4->addWidget(grpGia, 3, 0, 1, 2);
    grid4->setColumnStretch(1, 1);

    // Connected only after the default selections above, so building the group resets no prices.
    // ResetPrices must run before UpdateChoiceControls, because the latter overwrites the stake
    // with 1 whenever the back-test is chosen.
    connect(cboKieuChoi, &QComboBox::currentIndexChanged, this, [this] {
        ResetPrices();
        UpdateChoiceControls();
    });
    connect(cboChienLuoc, &QComboBox::currentIndexChanged, this, [this] { UpdateChoiceControls(); });
    connect(btnLayDan, &QPushButton::clicked, this, [this] { btnLayDanClick(); });
    connect(btnChonFile, &QPushButton::clicked, this, [this] { btnChonFileClick(); });
    // No change signal fired during the build, so this one call sets the page, the enabled states
    // and the price labels. It touches the date, rule and position widgets, which must already
    // exist.
    UpdateChoiceControls();
}

TBetKind TfrmTanSuat::BetKind() const
{
    const QVariant data = cboKieuChoi->currentData();
    // The data is invalid only when the box has no current item; De is then used.
    return data.isValid() ? static_cast<TBetKind>(data.toInt()) : TBetKind::De;
}

TStrategyKind TfrmTanSuat::StrategyKind() const
{
    const QVariant data = cboChienLuoc->currentData();
    return data.isValid() ? static_cast<TStrategyKind>(data.toInt()) : TStrategyKind::Rule;
}

bool TfrmTanSuat::RunsBackTest() const
{
    // Only the De bet with the Rule strategy takes the ranked back-test; every other combination
    // runs RunStrategyReplay (see btnTestNguocClick).
    return BetKind() == TBetKind::De && StrategyKind() == TStrategyKind::Rule;
}

void TfrmTanSuat::ResetPrices()
{
    // The window's own write, not a change of the rule by hand: a rule from the search keeps where it was chosen.
    const bool wasLoading = FLoadingRule;
    FLoadingRule = true;
    const TBetPrices prices = DefaultPrices(BetKind());
    edtCuoc->setText(QString::number(prices.Stake));
    edtTraThuong->setText(QString::number(prices.Payout));
    // Restored rather than cleared: when a rule load is already in progress, the flag stays set
    // for that caller.
    FLoadingRule = wasLoading;
}

void TfrmTanSuat::UpdateChoiceControls()
{
    const TBetKind bet = BetKind();
    const TStrategyKind strategy = StrategyKind();
    // Finds the chosen kind's position in kStrategyKinds, which matches its page because
    // BuildStrategyGroup added one page per kind in that order.
    const auto page = std::find(kStrategyKinds.begin(), kStrategyKinds.end(), strategy) - kStrategyKinds.begin();
    stkChienLuoc->setCurrentIndex(static_cast<int>(page));

    // The ranked rule's settings are read only by the ranked rule.
    const bool rule = strategy == TStrategyKind::Rule;
    // These controls belong to the date, rule and position groups; they stay visible but are
    // greyed out for every strategy but Rule.
    for (QWidget* setting :
         std::initializer_list<QWidget*>{Edit2, cboCachLay, cboSapXep, SLDau, SLDuoi, SLTong, SLCham, mmChonViTri}) {
        setting->setEnabled(rule);
    }

    // Lô is priced per point, with a payout per hit; every other bet is priced as a stake with an
    // "X for 1" payout.
    if (bet == TBetKind::Lo) {
        lblCuoc->setText(QStringLiteral("1 điểm:"));
        lblTraThuong->setText(QStringLiteral("1 nháy:"));
        edtCuoc->setToolTip(QStringLiteral("Giá 1 điểm lô, nghìn đồng (thường 23)"));
        edtTraThuong->setToolTip(QStringLiteral("Tiền trả cho mỗi nháy của 1 điểm, nghìn đồng (thường 80)"));
    } else {
        lblCuoc->setText(QStringLiteral("Cược:"));
        lblTraThuong->setText(QStringLiteral("1 ăn"));
        edtCuoc->setToolTip(QStringLiteral("Tiền cược mỗi số (mỗi vé với xiên), nghìn đồng"));
        edtTraThuong->setToolTip(
            RunsBackTest() ? QStringLiteral("Tỷ lệ trả thưởng: đánh 1 ăn X (1-100); trúng được X trừ số số chơi")
                           : QStringLiteral("Tỷ lệ trả thưởng: trúng được X lần tiền cược; tiền cược mất dù trúng hay "
                                            "trượt"));
    }
    // The back-test scores one unit a number: its stake is 1.
    if (RunsBackTest()) {
        // Overwrites any typed stake each time the back-test is selected; the field is then
        // disabled below, so the 1 cannot be edited.
        edtCuoc->setText(QStringLiteral("1"));
        edtCuoc->setToolTip(QStringLiteral("Quy tắc xếp hạng trên đề tính lãi/lỗ theo điểm: mỗi số 1 điểm"));
    }
    edtCuoc->setEnabled(!RunsBackTest());
}

void TfrmTanSuat::btnLayDanClick()
{
    // Takes the first visible builder window in topLevelWidgets order; hidden ones are skipped,
    // and if none is found the user is told how to open one.
    const TfrmTaoDan* builder = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const auto* candidate = qobject_cast<const TfrmTaoDan*>(window);
        if (candidate != nullptr && candidate->isVisible()) {
            builder = candidate;
            break;
        }
    }
    if (builder == nullptr) {
        ShowMessage(QStringLiteral("Chưa mở cửa sổ Tạo Dàn: mở nó bằng nút \"Tạo Dàn\" ở thanh trạng thái của cửa sổ "
                                   "chính"));
        return;
    }
    // An empty set leaves edtDan as it was, rather than clearing it.
    if (builder->CurrentSet().none()) {
        ShowMessage(QStringLiteral("Dàn trong cửa sổ Tạo Dàn đang trống"));
        return;
    }
    // The set's numbers are written with single spaces between them, as in the field's tooltip
    // example.
    edtDan->setText(ToQString(DanText(builder->CurrentSet(), " ")));
}

void TfrmTanSuat::btnChonFileClick()
{
    // The dialog starts at the typed path, or at the home directory when the field is empty; an
    // empty result (no choice) leaves the field unchanged.
    const QString current = edtFileSo->text().trimmed();
    const QString path =
        ChooseFile(TFileDialogMode::Open, this, QStringLiteral("Chọn file số"),
                   current.isEmpty() ? QDir::homePath() : current, QStringLiteral("File số CSV (*.csv);;Mọi file (*)"));
    if (!path.isEmpty()) {
        edtFileSo->setText(QDir::toNativeSeparators(path));
    }
}

// Long on purpose: one check per field in screen order, each naming its field; cut apart, the pieces would only
// pass the same parameters and message around.
bool TfrmTanSuat::ReadReplayParams(TReplayParams& params, QString& why) const
{
    // Fields are read in screen order. The first bad one stops the read with why naming it, so on
    // false params are only partly filled and must not be used.
    const TBetKind bet = BetKind();
    params.From = FromQDate(DateTimePicker1->date());
    params.To = FromQDate(DateTimePicker2->date());
    params.Bet = bet;
    // Item 0 is "1 ngày", so index plus one is the frame length in days: the third item gives 3.
    params.Frame = cboKhung->currentIndex() + 1;
    const bool lo = bet == TBetKind::Lo;
    // The short-circuit means the payout is not checked when the stake fails, so why always names
    // the first bad field only.
    if (!ReadWhole(edtCuoc, 1, kMaxStake, lo ? QStringLiteral("Giá 1 điểm") : QStringLiteral("Tiền cược"),
                   params.Prices.Stake, why) ||
        !ReadWhole(edtTraThuong, 1, kMaxBetPayout,
                   lo ? QStringLiteral("Giá 1 nháy") : QStringLiteral("Tỷ lệ trả thưởng"), params.Prices.Payout, why)) {
        return false;
    }

    TStrategy& strategy = params.Strategy;
    strategy.Kind = StrategyKind();
    // The largest item number and the digit count both go to the Set and File parsers: a bet of
    // 100 items, for instance, accepts 0..99.
    const int maxItem = BetItemCount(bet) - 1;
    const int digits = BetItemDigits(bet);
    switch (strategy.Kind) {
    case TStrategyKind::Rule: {
        TBackTestParams& rule = strategy.Rule;
        try {
            rule.Positions = ParseTestPositions(mmChonViTri->toPlainText().toStdString());
        } catch (const TPositionError& e) {
            why = ToQString(e.what());
            return false;
        }
        rule.FromDate = params.From;
        rule.ToDate = params.To;
        rule.LookBack = ParseLookBack(Edit2->text().toStdString()); // not an integer: 30, as the back-test reads it
        rule.ExcludeMode = cboCachLay->currentIndex() == 0;
        rule.Ascending = cboSapXep->currentIndex() == 0;
        rule.HeadCount = ParseCountText(SLDau->text().toStdString());
        rule.TailCount = ParseCountText(SLDuoi->text().toStdString());
        rule.SumCount = ParseCountText(SLTong->text().toStdString());
        rule.TouchCount = ParseCountText(SLCham->text().toStdString());
        break;
    }
    case TStrategyKind::Set: {
        const TItemSet set = ParseItemSet(edtDan->text().toStdString(), maxItem, digits);
        if (!set.Ok) {
            // The parser's refusal is prefixed with the strategy's name, so the message says which
            // input was wrong.
            why = QStringLiteral("Dàn cố định: ") + ToQString(set.Refusal);
            return false;
        }
        strategy.Set = set.Items;
        break;
    }
    case TStrategyKind::Cau:
        // The item data is a kPlayableBridges value, so the cast yields one of the five playable
        // bridges.
        strategy.BridgeKind = static_cast<TBridgeKind>(cboLoaiCau->currentData().toInt());
        if (!ReadWhole(edtCauNgay, kMinBridgeDays, kMaxBridgeDays, QStringLiteral("Cầu chạy tối thiểu"),
                       strategy.MinDays, why)) {
            return false;
        }
        strategy.Top = 0; // empty: every number a bridge points to
        // The Top field is checked only when it holds text; on failure, a reminder that an empty
        // field means every number is appended to the range message.
        if (!edtCauTop->text().trimmed().isEmpty() &&
            !ReadWhole(edtCauTop, 1, kMaxTop, QStringLiteral("Số cầu lấy (Top)"), strategy.Top, why)) {
            why += QStringLiteral("; để trống: mọi số có cầu");
            return false;
        }
        break;
    case TStrategyKind::Gan:
        if (!ReadWhole(edtGanTop, 1, kMaxTop, QStringLiteral("Số lô gan chơi"), strategy.Top, why)) {
            return false;
        }
        break;
    case TStrategyKind::Roi:
        break;
    case TStrategyKind::File: {
        const QString path = edtFileSo->text().trimmed();
        if (path.isEmpty()) {
            why = QStringLiteral("Chưa chọn file số: bấm \"Chọn file…\"");
            return false;
        }
        // The whole file is read at once; an open failure and a read error both report the path
        // and Qt's error text.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            why = QStringLiteral("Không đọc được file số \"%1\": %2").arg(path, file.errorString());
            return false;
        }
        const QByteArray text = file.readAll();
        // Checked after readAll, because readAll can return partial data on an error without
        // signalling it.
        if (file.error() != QFileDevice::NoError) {
            why = QStringLiteral("Không đọc được file số \"%1\": %2").arg(path, file.errorString());
            return false;
        }
        // The string_view only borrows text's bytes, which live until the end of this case; the
        // parsed picks are then moved into the strategy.
        TPicksFile picks =
            ParsePicksFile(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), maxItem, digits);
        if (!picks.Ok) {
            why = QStringLiteral("File số \"%1\": %2").arg(path, ToQString(picks.Refusal));
            return false;
        }
        strategy.Picks = std::move(picks.Picks);
        break;
    }
    }
    return true;
}

void TfrmTanSuat::RunStrategyReplay()
{
    TReplayParams params;
    QString why;
    if (!ReadReplayParams(params, why)) {
        ShowRunRefused(why);
        return;
    }

    lblKetQua->setText(ToQString(kBackTestBusyText));
    lblNgauNhien->clear();
    QCoreApplication::processEvents(); // one pump, so that the busy text shows before the work

    // Without a store, rows is an empty span, and RunReplay decides what an empty history yields.
    const std::span<const TKQXSOptimized> rows =
        FMemoryManager ? FMemoryManager->OptimizedRows() : std::span<const TKQXSOptimized>();
    // The tries are counted with these params before the run but recorded only after success, so a
    // refused run does not raise the shown count.
    params.Tries = FTries.CountWith(params);
    TReplayResult result;
    // Exceptions and refusals both go through ShowRunRefused, which keeps the old table and labels
    // it as the previous run's.
    try {
        result = RunReplay(rows, BuildLoDays(rows), params);
    } catch (const std::exception& e) {
        ShowRunRefused(ToQString(e.what()));
        return;
    }
    if (!result.Ok) {
        ShowRunRefused(ToQString(result.Refusal));
        return;
    }
    ShowRulesTried(FTries.Record(params));
    ShowReplayResult(std::move(result));
}

void TfrmTanSuat::ShowReplayResult(TReplayResult result)
{
    FTongCong = result.Total;
    lblKetQua->setText(ToQString(result.Summary));
    QStringList lines;
    // Only non-empty lines are joined, so a missing frame, chance or missing-days line leaves no
    // blank line between the others.
    for (const std::string* line : {&result.FrameLine, &result.ChanceLine, &result.MissingLine}) {
        if (!line->empty()) {
            lines << ToQString(*line);
        }
    }
    lblNgauNhien->setText(lines.join(QLatin1Char('\n')));
    // One model reset: the grid redraws once, however many rows.
    FReplayRes->SetResult(std::move(result), StrategyKind());
    // Must come after SetResult: ShowTable hides the frame column from the model's Result().Frame,
    // so it needs the new result.
    ShowTable(true);
    if (FReplayRes->rowCount() > 0) {
        DBGrid1->setCurrentIndex(FReplayRes->index(0, 0));
        DBGrid1->scrollToTop();
    }
    // The chart gets the same rows the grid shows, taken from the model after the move.
    FChart->SetReplayRows(FReplayRes->Rows());
    const std::vector<TReplayRow>& shown = FReplayRes->Rows();
    const TReplayResult& replay = FReplayRes->Result();
    // FShownRange names the bet, the strategy and the shown days, last row's day first; ShowRunOld
    // quotes it when a later run is refused.
    FShownRange = ToQString(std::string(BetKindLabel(replay.Bet)) + ", " +
                            std::string(StrategyKindLabel(FReplayRes->Strategy())));
    if (!shown.empty()) {
        FShownRange += QStringLiteral(", ") +
                       ToQString(FormatDateDMY(shown.back().Ngay) + " - " + FormatDateDMY(shown.front().Ngay));
    }
}

} // namespace morvanel

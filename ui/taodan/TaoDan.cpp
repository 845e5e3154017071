/*
 * The "Tạo Dàn" window builds a set of two-digit numbers from typed filters, ticked kinds and a
 * list of numbers to drop. It keeps named sets in QSettings, and it can play the set back over
 * recent stored draws or check it against one day. Rebuild is the only place FSet is computed, and
 * it runs on every change of a filter control. The copy, save, replay and check buttons all read
 * that FSet. The store is borrowed through SetStore, and OpenTaoDan reuses one window per owner.
 */
#include "ui/taodan/TaoDan.h"

#include "data/KQXSMemoryManager_u.h"
#include "stats/DoSo.h"
#include "stats/LoDays.h"
#include "stats/Replay.h"
#include "ui/common/MessageBox.h"
#include "ui/common/QtSupport.h"
#include "ui/common/WindowKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace morvanel {

namespace {

// Index k of this array, of kTypedTips and of edtLoc all describe the same field. Set must stay
// last, because cboDanDaLuuActivated writes a loaded set into edtLoc.back() as "Dàn nhập".
constexpr std::array<TDanFilterKind, 7> kTypedFilters{
    TDanFilterKind::Dau,  TDanFilterKind::Duoi, TDanFilterKind::Tong, TDanFilterKind::TongMoi,
    TDanFilterKind::Cham, TDanFilterKind::Bo,   TDanFilterKind::Set};
// One tip per entry of kTypedFilters, in the same order; BuildFilters reads both arrays by the
// same index.
constexpr std::array<const char*, 7> kTypedTips{
    "Chữ số hàng chục, ví dụ 1,3", "Chữ số hàng đơn vị",          "(chục + đơn vị) chia 10 lấy dư, 0–9",
    "chục + đơn vị, 0–18",         "Chữ số ở hàng nào cũng được", "Số và các bóng của nó (0↔5, 1↔6, 2↔7, 3↔8, 4↔9)",
    "Các số 00–99 nhập tay"};
// Each saved set is one key under this group: the key is the set's name, and the value is its
// numbers joined by commas, as DanText writes them.
constexpr const char* kSettingsGroup = "TaoDan/Saved";
// The bets a set of two-digit numbers plays.
constexpr std::array<TBetKind, 5> kTwoDigitBets{TBetKind::Lo, TBetKind::De, TBetKind::Xien2, TBetKind::Xien3,
                                                TBetKind::Xien4};

} // namespace

// Controls are created before LoadSavedNames and Rebuild run, since Rebuild writes lblLoi, lblDan
// and mmDan and reads every filter control.
TfrmTaoDan::TfrmTaoDan(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmTaoDan"));
    setWindowTitle(QStringLiteral("Tạo Dàn"));
    setFont(ApplicationFont());
    // From top to bottom: filters, the error line, the set's count with its copy button, the set
    // itself, the saved-set row and the replay group.
    auto* outer = new QVBoxLayout(this);

    outer->addWidget(BuildFilters());

    lblLoi = new QLabel(this);
    lblLoi->setObjectName(QStringLiteral("lblLoi"));
    lblLoi->setStyleSheet(QStringLiteral("QLabel { color: #B00000; }"));
    lblLoi->setWordWrap(true);
    outer->addWidget(lblLoi);
    auto* head = new QHBoxLayout;
    lblDan = new QLabel(this);
    lblDan->setObjectName(QStringLiteral("lblDan"));
    btnSaoChep = new QPushButton(QStringLiteral("Sao chép"), this);
    btnSaoChep->setObjectName(QStringLiteral("btnSaoChep"));
    connect(btnSaoChep, &QPushButton::clicked, this, &TfrmTaoDan::btnSaoChepClick);
    head->addWidget(lblDan, 1);
    head->addWidget(btnSaoChep);
    outer->addLayout(head);
    mmDan = new QPlainTextEdit(this);
    mmDan->setObjectName(QStringLiteral("mmDan"));
    mmDan->setReadOnly(true);
    // The field is read-only: its text is always DanText of FSet, rewritten by Rebuild.
    mmDan->setMinimumHeight(36); // two lines; the window gives it more where the screen has room
    outer->addWidget(mmDan, 1);

    auto* saved = new QHBoxLayout;
    cboDanDaLuu = new QComboBox(this);
    cboDanDaLuu->setObjectName(QStringLiteral("cboDanDaLuu"));
    cboDanDaLuu->setToolTip(QStringLiteral("Chọn một dàn đã lưu: nó vào ô \"Dàn nhập\", các bộ lọc khác được xoá"));
    // activated fires only on a choice made by the user, so the setCurrentIndex and clear calls in
    // LoadSavedNames do not load a set.
    connect(cboDanDaLuu, &QComboBox::activated, this, &TfrmTaoDan::cboDanDaLuuActivated);
    edtTenDan = new QLineEdit(this);
    edtTenDan->setObjectName(QStringLiteral("edtTenDan"));
    edtTenDan->setPlaceholderText(QStringLiteral("Tên dàn"));
    btnLuu = new QPushButton(QStringLiteral("Lưu dàn"), this);
    btnLuu->setObjectName(QStringLiteral("btnLuu"));
    btnXoa = new QPushButton(QStringLiteral("Xoá"), this);
    btnXoa->setObjectName(QStringLiteral("btnXoa"));
    connect(btnLuu, &QPushButton::clicked, this, &TfrmTaoDan::btnLuuClick);
    connect(btnXoa, &QPushButton::clicked, this, &TfrmTaoDan::btnXoaClick);
    saved->addWidget(new QLabel(QStringLiteral("Dàn đã lưu:"), this));
    saved->addWidget(cboDanDaLuu, 1);
    saved->addWidget(edtTenDan, 1);
    saved->addWidget(btnLuu);
    saved->addWidget(btnXoa);
    outer->addLayout(saved);

    outer->addWidget(BuildReplayGroup());

    LoadSavedNames();
    // The first Rebuild fills the labels with the no-filter state: "Dàn (0 số): chưa có bộ lọc
    // nào" and an empty set.
    Rebuild();
    // Enter plays the dàn back; in the day to check it checks that day, in the name it saves the dàn.
    TWindowKeys keys;
    keys.Enter = {{this, btnChoiThu}, {dtpDoSo, btnDoSo}, {edtTenDan, btnLuu}};
    SetUpWindowKeys(this, keys);
    FitToScreen(this, 620, 680);
    CentreOnScreen(this);
}

// The filters a dàn is made from: the typed ones, the kinds to tick and the numbers left out at the end.
QGroupBox* TfrmTaoDan::BuildFilters()
{
    // Typed filters go two to a row: row k/2, label in column (k%2)*2 and field beside it. For
    // example, k=5 gives row 2, columns 2 and 3, and k=6 gives row 3, columns 0 and 1. Rows 0 to 3
    // are therefore taken, so the tick rows start at row 4.
    auto* filters = new QGroupBox(QStringLiteral("Bộ lọc"), this);
    auto* g = new QGridLayout(filters);
    for (std::size_t k = 0; k < kTypedFilters.size(); ++k) {
        auto* label = new QLabel(ToQString(std::string(DanFilterLabel(kTypedFilters[k])) + ":"), filters);
        edtLoc[k] = new QLineEdit(filters);
        edtLoc[k]->setObjectName(QStringLiteral("edtLoc%1").arg(k));
        edtLoc[k]->setToolTip(QString::fromUtf8(kTypedTips[k]));
        label->setBuddy(edtLoc[k]);
        const int row = static_cast<int>(k) / 2;
        const int column = static_cast<int>(k) % 2 * 2;
        g->addWidget(label, row, column);
        g->addWidget(edtLoc[k], row, column + 1);
        connect(edtLoc[k], &QLineEdit::textChanged, this, &TfrmTaoDan::Rebuild);
    }
    // Box i becomes value i of its filter in Rebuild, so the order of `names` sets the meaning of
    // each value. `tips` must have at least as many entries as `names`, and `boxes` room for all
    // of them. Each tick row spans grid columns 1 to 3.
    auto addChecks = [&](int row, const QString& title, auto& boxes, std::initializer_list<const char*> names,
                         std::initializer_list<const char*> tips) {
        g->addWidget(new QLabel(title, filters), row, 0);
        auto* line = new QHBoxLayout;
        std::size_t i = 0;
        auto tip = tips.begin();
        for (const char* name : names) {
            boxes[i] = new QCheckBox(QString::fromUtf8(name), filters);
            boxes[i]->setToolTip(QString::fromUtf8(*tip++));
            connect(boxes[i], &QCheckBox::toggled, this, &TfrmTaoDan::Rebuild);
            line->addWidget(boxes[i++]);
        }
        line->addStretch(1);
        g->addLayout(line, row, 1, 1, 3);
    };
    addChecks(4, QStringLiteral("Kép:"), chkKep, {"Bằng", "Lệch", "Âm"},
              {"00, 11, 22 … 99", "05, 50, 16, 61 …: một số và bóng của nó", "07, 70, 14, 41, 29, 92, 36, 63, 58, 85"});
    addChecks(5, QStringLiteral("Chẵn/lẻ:"), chkChanLe, {"Chẵn-chẵn", "Chẵn-lẻ", "Lẻ-chẵn", "Lẻ-lẻ"},
              {"Chục chẵn, đơn vị chẵn", "Chục chẵn, đơn vị lẻ", "Chục lẻ, đơn vị chẵn", "Chục lẻ, đơn vị lẻ"});
    addChecks(6, QStringLiteral("To/nhỏ:"), chkToNho, {"To-to", "To-nhỏ", "Nhỏ-to", "Nhỏ-nhỏ"},
              {"To: 5–9, nhỏ: 0–4; chục rồi đơn vị", "Chục to, đơn vị nhỏ", "Chục nhỏ, đơn vị to", "Cả hai nhỏ"});
    // Only rdoVa is connected. Its toggled signal fires both when it is checked and when it is
    // unchecked, so switching to either button rebuilds once.
    rdoVa = new QRadioButton(QStringLiteral("Và (thoả mọi bộ lọc)"), filters);
    rdoHoac = new QRadioButton(QStringLiteral("Hoặc (thoả một bộ lọc)"), filters);
    // Checked before the connect below, so this setChecked does not call Rebuild while lblLoi,
    // lblDan and mmDan are still null.
    rdoVa->setChecked(true);
    connect(rdoVa, &QRadioButton::toggled, this, &TfrmTaoDan::Rebuild);
    auto* combine = new QHBoxLayout;
    combine->addWidget(rdoVa);
    combine->addWidget(rdoHoac);
    combine->addStretch(1);
    g->addWidget(new QLabel(QStringLiteral("Kết hợp:"), filters), 7, 0);
    g->addLayout(combine, 7, 1, 1, 3);
    edtBoRa = new QLineEdit(filters);
    edtBoRa->setObjectName(QStringLiteral("edtBoRa"));
    edtBoRa->setToolTip(QStringLiteral("Các số bỏ khỏi dàn sau cùng"));
    connect(edtBoRa, &QLineEdit::textChanged, this, &TfrmTaoDan::Rebuild);
    g->addWidget(new QLabel(QStringLiteral("Bỏ số:"), filters), 8, 0);
    g->addWidget(edtBoRa, 8, 1, 1, 3);
    return filters;
}

// Playing the dàn back over past days, and checking it against one day.
QGroupBox* TfrmTaoDan::BuildReplayGroup()
{
    auto* replay = new QGroupBox(QStringLiteral("Chơi thử và dò số dàn này"), this);
    auto* r = new QGridLayout(replay);
    cboKieuChoi = new QComboBox(replay);
    cboKieuChoi->setObjectName(QStringLiteral("cboKieuChoi"));
    for (const TBetKind bet : kTwoDigitBets) {
        const TBetPrices prices = DefaultPrices(bet);
        const QString price = bet == TBetKind::Lo
                                  ? QStringLiteral("%1/điểm, %2/nháy").arg(prices.Stake).arg(prices.Payout)
                                  : QStringLiteral("1 ăn %1").arg(prices.Payout);
        cboKieuChoi->addItem(QStringLiteral("%1 (%2)").arg(ToQString(std::string(BetKindLabel(bet))), price));
    }
    edtSoNgay = new QSpinBox(replay);
    edtSoNgay->setObjectName(QStringLiteral("edtSoNgay"));
    edtSoNgay->setRange(1, 100000);
    edtSoNgay->setValue(100);
    edtSoNgay->setToolTip(QStringLiteral("Số ngày quay đã lưu gần nhất để chơi thử"));
    btnChoiThu = new QPushButton(QStringLiteral("Chơi thử"), replay);
    btnChoiThu->setObjectName(QStringLiteral("btnChoiThu"));
    connect(btnChoiThu, &QPushButton::clicked, this, &TfrmTaoDan::btnChoiThuClick);
    lblKetQua = new QLabel(replay);
    lblKetQua->setObjectName(QStringLiteral("lblKetQua"));
    lblKetQua->setWordWrap(true);
    lblKetQua->setTextInteractionFlags(Qt::TextSelectableByMouse);
    r->addWidget(new QLabel(QStringLiteral("Kiểu chơi:"), replay), 0, 0);
    r->addWidget(cboKieuChoi, 0, 1);
    r->addWidget(new QLabel(QStringLiteral("Số ngày:"), replay), 0, 2);
    r->addWidget(edtSoNgay, 0, 3);
    r->addWidget(btnChoiThu, 0, 4);
    dtpDoSo = new QDateEdit(replay);
    dtpDoSo->setObjectName(QStringLiteral("dtpDoSo"));
    SetUpDatePicker(dtpDoSo);
    btnDoSo = new QPushButton(QStringLiteral("Dò số"), replay);
    btnDoSo->setObjectName(QStringLiteral("btnDoSo"));
    btnDoSo->setToolTip(QStringLiteral("Số nào của dàn về ngày này, mấy nháy, và dàn được thua bao nhiêu"));
    connect(btnDoSo, &QPushButton::clicked, this, &TfrmTaoDan::btnDoSoClick);
    r->addWidget(new QLabel(QStringLiteral("Dò ngày:"), replay), 1, 0);
    r->addWidget(dtpDoSo, 1, 1);
    r->addWidget(btnDoSo, 1, 4);
    r->addWidget(lblKetQua, 2, 0, 1, 5);
    r->setColumnStretch(1, 1);
    return replay;
}

// Builds the query from the controls and shows its set. A blank field adds no filter. A field that
// does not parse is left out of the query, and only the first refusal is shown, with a note that
// the filter is not counted. The set still shows what the parsed filters give.
void TfrmTaoDan::Rebuild()
{
    TDanQuery query;
    // "Hoặc" checked means the filters are combined with Or; otherwise every filter must hold.
    query.Or = rdoHoac->isChecked();
    QString error;
    for (std::size_t k = 0; k < edtLoc.size(); ++k) {
        if (edtLoc[k]->text().trimmed().isEmpty()) {
            continue;
        }
        const TDanParse parse = ParseDanFilter(kTypedFilters[k], edtLoc[k]->text().toStdString());
        if (parse.Ok) {
            query.Filters.push_back(parse.Filter);
        } else if (error.isEmpty()) {
            error = ToQString(parse.Refusal);
        }
    }
    // A tick row adds one filter holding the indices of its ticked boxes. For example, ticking
    // "Lệch" and "Âm" gives Kep with values {1, 2}. A row with nothing ticked adds nothing.
    auto addChecked = [&](TDanFilterKind kind, const auto& boxes) {
        TDanFilter filter{kind, {}};
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i]->isChecked()) {
                filter.Values.push_back(static_cast<int>(i));
            }
        }
        if (!filter.Values.empty()) {
            query.Filters.push_back(filter);
        }
    };
    addChecked(TDanFilterKind::Kep, chkKep);
    addChecked(TDanFilterKind::ChanLe, chkChanLe);
    addChecked(TDanFilterKind::ToNho, chkToNho);
    // The drop list is parsed as a typed set of numbers and goes into Removed, not Filters. It
    // therefore never counts as a filter for the "chưa có bộ lọc nào" label.
    if (!edtBoRa->text().trimmed().isEmpty()) {
        const TDanParse removed = ParseDanFilter(TDanFilterKind::Set, edtBoRa->text().toStdString());
        if (removed.Ok) {
            query.Removed = removed.Filter.Values;
        } else if (error.isEmpty()) {
            error = QStringLiteral("Bỏ số: ") + ToQString(removed.Refusal);
        }
    }
    FSet = BuildDan(query);
    lblLoi->setText(error.isEmpty() ? QString() : error + QStringLiteral(" — bộ lọc này chưa được tính"));
    lblDan->setText(query.Filters.empty() ? QStringLiteral("Dàn (0 số): chưa có bộ lọc nào")
                                          : QStringLiteral("Dàn (%1 số)").arg(FSet.count()));
    mmDan->setPlainText(ToQString(DanText(FSet, ",")));
}

// Copies the same comma-joined text that mmDan shows. An empty set gives a message and leaves the
// clipboard as it was.
void TfrmTaoDan::btnSaoChepClick()
{
    if (FSet.none()) {
        ShowMessage(QStringLiteral("Dàn trống, không có gì để sao chép!"));
        return;
    }
    QApplication::clipboard()->setText(ToQString(DanText(FSet, ",")));
}

void TfrmTaoDan::LoadSavedNames()
{
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(kSettingsGroup));
    // The child keys of the group are the saved names; the values are read only when a name is
    // chosen.
    const QStringList names = settings.childKeys();
    settings.endGroup();
    cboDanDaLuu->clear();
    cboDanDaLuu->addItems(names);
    // Leaves no name selected, so the delete button does nothing until a name is picked.
    cboDanDaLuu->setCurrentIndex(-1);
}

void TfrmTaoDan::btnLuuClick()
{
    const QString name = edtTenDan->text().trimmed();
    // QSettings treats '/' in a key as a group separator, so such a name would not come back as a
    // direct child key of the group; '\\' is refused too.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        ShowMessage(QStringLiteral("Tên dàn không được trống và không chứa / hay \\"));
        return;
    }
    if (FSet.none()) {
        ShowMessage(QStringLiteral("Dàn trống, không có gì để lưu!"));
        return;
    }
    QSettings settings;
    // Saving under a name that already exists replaces its numbers.
    settings.setValue(QString::fromLatin1(kSettingsGroup) + QLatin1Char('/') + name, ToQString(DanText(FSet, ",")));
    LoadSavedNames();
    // The list is reloaded first so a new name is there to be selected.
    cboDanDaLuu->setCurrentText(name);
}

void TfrmTaoDan::btnXoaClick()
{
    // Deletes the name shown in the combo; the filters and the set on show stay as they are.
    const QString name = cboDanDaLuu->currentText();
    if (name.isEmpty()) {
        return;
    }
    QSettings settings;
    settings.remove(QString::fromLatin1(kSettingsGroup) + QLatin1Char('/') + name);
    LoadSavedNames();
}

void TfrmTaoDan::cboDanDaLuuActivated(int index)
{
    if (index < 0) {
        return;
    }
    QSettings settings;
    const QString numbers =
        settings.value(QString::fromLatin1(kSettingsGroup) + QLatin1Char('/') + cboDanDaLuu->itemText(index))
            .toString();
    // The saved numbers alone make the set: every other filter is cleared, so the set shown is the one saved.
    for (QLineEdit* edit : edtLoc) {
        // Signals are blocked so that each clear does not rebuild. The one setText at the end then
        // rebuilds once, from the saved numbers alone.
        edit->blockSignals(true);
        edit->clear();
        edit->blockSignals(false);
    }
    const auto clearBoxes = [](auto& boxes) {
        for (QCheckBox* box : boxes) {
            box->blockSignals(true);
            box->setChecked(false);
            box->blockSignals(false);
        }
    };
    clearBoxes(chkKep);
    clearBoxes(chkChanLe);
    clearBoxes(chkToNho);
    edtBoRa->blockSignals(true);
    edtBoRa->clear();
    edtBoRa->blockSignals(false);
    edtTenDan->setText(cboDanDaLuu->itemText(index));
    // The name field takes the loaded name first, so saving again with no change writes back under
    // the same key.
    edtLoc.back()->setText(numbers); // "Dàn nhập"; rebuilds
}

void TfrmTaoDan::btnChoiThuClick()
{
    if (FStore == nullptr || FStore->OptimizedRows().empty()) {
        ShowMessage(QStringLiteral("Chưa có dữ liệu RODA để thống kê!"));
        return;
    }
    if (FSet.none()) {
        ShowMessage(QStringLiteral("Dàn trống, không có gì để chơi thử!"));
        return;
    }
    const auto rows = FStore->OptimizedRows();
    const std::vector<TLoDay> lo = BuildLoDays(rows);
    TReplayParams params;
    // Plays the last `days` stored rows, treating the last row as the newest day, as SetStore
    // does. For example, 100 asked for with 60 stored rows gives days 60 and a From of rows[0].
    // With 250 stored rows, From is rows[150].
    const int days = std::min(edtSoNgay->value(), static_cast<int>(rows.size()));
    params.From = rows[rows.size() - static_cast<std::size_t>(days)].Ngay;
    params.To = rows.back().Ngay;
    // max(0, …) guards the -1 index a combo gives when no entry is current.
    params.Bet = kTwoDigitBets[static_cast<std::size_t>(std::max(0, cboKieuChoi->currentIndex()))];
    // The prices are always the bet's defaults, the same ones the combo's entries show.
    params.Prices = DefaultPrices(params.Bet);
    // The strategy is a fixed set: the numbers of FSet, played on every day of the range.
    params.Strategy.Kind = TStrategyKind::Set;
    params.Strategy.Set = DanNumbers(FSet);
    const TReplayResult result = RunReplay(rows, lo, params);
    // A refusal from the engine is shown in the result label, not in a message box, and replaces
    // the previous result.
    if (!result.Ok) {
        lblKetQua->setText(ToQString(result.Refusal));
        return;
    }
    lblKetQua->setText(
        QStringLiteral("%1 ngày đến %2: %3\n%4")
            .arg(result.PlayedDays)
            .arg(ToQString(FormatDateDMY(params.To)), ToQString(result.Summary), ToQString(result.ChanceLine)));
}

void TfrmTaoDan::SetStore(const TKQXSMemoryManager* store)
{
    // The check date jumps to the newest stored day only when no store was held before. Opening
    // the window again with a store keeps the day the user chose.
    if (FStore == nullptr && store != nullptr && !store->OptimizedRows().empty()) {
        dtpDoSo->setDate(ToQDate(store->OptimizedRows().back().Ngay));
    }
    FStore = store;
}

void TfrmTaoDan::btnDoSoClick()
{
    if (FStore == nullptr || FStore->OptimizedRows().empty()) {
        ShowMessage(QStringLiteral("Chưa có dữ liệu RODA để thống kê!"));
        return;
    }
    if (FSet.none()) {
        ShowMessage(QStringLiteral("Dàn trống, không có gì để dò!"));
        return;
    }
    const auto rows = FStore->OptimizedRows();
    const std::vector<TLoDay> lo = BuildLoDays(rows);
    const TDateValue day = FromQDate(dtpDoSo->date());
    // The day comes from the picker as shown. DoSo decides which stored draw matches it, and its
    // refusal text is shown when there is none.
    const TDoSoResult result = DoSo(rows, lo, day, DanNumbers(FSet));
    lblKetQua->setText(result.Ok ? ToQString(FormatDoSo(result, DateToThuCode(day))).trimmed()
                                 : ToQString(result.Refusal));
}

// `owner` must not be null, since it is dereferenced. A TfrmTaoDan that is a direct child of
// `owner` is reused, with its filters and set kept. Otherwise a new one is made owned by `owner`.
// Either way it takes `store` and is shown, raised and activated.
TfrmTaoDan* OpenTaoDan(QWidget* owner, const TKQXSMemoryManager* store)
{
    auto* window = owner->findChild<TfrmTaoDan*>(QString(), Qt::FindDirectChildrenOnly);
    if (window == nullptr) {
        window = new TfrmTaoDan(owner);
    }
    window->SetStore(store);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace morvanel

#pragma once
// "Tạo Dàn": the players' filters (đầu, đuôi, tổng, tổng mới, chạm, bộ, kép, chẵn/lẻ, to/nhỏ, a typed list)
// combined by "Và" or "Hoặc", numbers taken out, the set and its size shown as the filters change; "Sao chép"
// copies it, named dàns are kept between sessions, "Chơi thử" replays the set on a bet over the last stored days
// with its chance line, and "Dò số" checks a past day against it. Used on the user-interface thread only.

#include "stats/DanBuilder.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace morvanel {

class TKQXSMemoryManager;

class TfrmTaoDan : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmTaoDan(QWidget* parent = nullptr);

    // The store "Chơi thử" and "Dò số" read; borrowed, read at each use. The first store sets "Dò số"'s day to its
    // newest day.
    void SetStore(const TKQXSMemoryManager* store);

    // The set the filters give now; a filter whose text does not read counts as not given (its error shows).
    const TDanSet& CurrentSet() const { return FSet; }

    void Rebuild();

    QGroupBox* BuildFilters();

    QGroupBox* BuildReplayGroup();
    void btnSaoChepClick();
    void btnLuuClick();
    void btnXoaClick();
    void cboDanDaLuuActivated(int index);
    void btnChoiThuClick();
    void btnDoSoClick();

    // One line edit per typed filter, in the order Đầu, Đuôi, Tổng, Tổng mới, Chạm, Bộ, Dàn nhập.
    std::array<QLineEdit*, 7> edtLoc{};
    std::array<QCheckBox*, 3> chkKep{};    // bằng, lệch, âm
    std::array<QCheckBox*, 4> chkChanLe{}; // chẵn-chẵn, chẵn-lẻ, lẻ-chẵn, lẻ-lẻ
    std::array<QCheckBox*, 4> chkToNho{};  // to-to, to-nhỏ, nhỏ-to, nhỏ-nhỏ
    QRadioButton* rdoVa = nullptr;
    QRadioButton* rdoHoac = nullptr;
    QLineEdit* edtBoRa = nullptr;
    QLabel* lblDan = nullptr; // "Dàn (12 số)"
    QLabel* lblLoi = nullptr; // the first filter that does not read; empty when all do
    QPlainTextEdit* mmDan = nullptr;
    QPushButton* btnSaoChep = nullptr;
    QComboBox* cboDanDaLuu = nullptr;
    QLineEdit* edtTenDan = nullptr;
    QPushButton* btnLuu = nullptr;
    QPushButton* btnXoa = nullptr;
    QComboBox* cboKieuChoi = nullptr; // the bets a set of two-digit numbers can play
    QSpinBox* edtSoNgay = nullptr;
    QPushButton* btnChoiThu = nullptr;
    QDateEdit* dtpDoSo = nullptr; // the day "Dò số" checks the set against; the newest stored day at first
    QPushButton* btnDoSo = nullptr;
    QLabel* lblKetQua = nullptr; // what "Chơi thử" or "Dò số" found

private:
    void LoadSavedNames();

    const TKQXSMemoryManager* FStore = nullptr;
    TDanSet FSet;
};

// Shows the owner's "Tạo Dàn" window (made on first use, a child of the owner) on the store.
TfrmTaoDan* OpenTaoDan(QWidget* owner, const TKQXSMemoryManager* store);

} // namespace morvanel

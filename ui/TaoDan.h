#pragma once
// "Tạo Dàn": the players' filters (đầu, đuôi, tổng, tổng mới, chạm, bộ, kép, chẵn/lẻ, to/nhỏ, a typed list)
// combined by "Và" or "Hoặc", numbers taken out, the set and its size shown as the filters change; "Sao chép"
// copies it, named dàns are kept between sessions, and "Chơi thử" replays the set on a bet over the last stored days
// with its chance line. Used on the user-interface thread only.

#include "stats/DanBuilder.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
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

    // The store "Chơi thử" replays on; borrowed, read at each replay.
    void SetStore(const TKQXSMemoryManager* store) { FStore = store; }

    // The set the filters give now; a filter whose text does not read counts as not given (its error shows).
    const TDanSet& CurrentSet() const { return FSet; }

    void Rebuild();
    void btnSaoChepClick();
    void btnLuuClick();
    void btnXoaClick();
    void cboDanDaLuuActivated(int index);
    void btnChoiThuClick();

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
    QLabel* lblKetQua = nullptr;

private:
    void LoadSavedNames();

    const TKQXSMemoryManager* FStore = nullptr;
    TDanSet FSet;
};

// Shows the owner's "Tạo Dàn" window (made on first use, a child of the owner) on the store.
TfrmTaoDan* OpenTaoDan(QWidget* owner, const TKQXSMemoryManager* store);

} // namespace morvanel

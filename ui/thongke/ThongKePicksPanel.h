#pragma once
// The main window's picks panel, under the ratio grids: the pick memo (mmChonDan, eight lines of head, tail, sum
// and touch digits, editable by hand), the take and exclude sets it gives (mmDanLay, mmDanLoai), and the buttons
// that copy a set's numbers. The digits come from the ratio grids' double-clicks (TogglePick); the panel reports
// every change of the picks, so that the window marks them in its grids. Used on the user-interface thread only.

#include "stats/Selection.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace morvanel {

class TPicksPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TPicksPanel(QWidget* parent = nullptr);

    // The picks as the double-clicks made them (a hand edit of the memo does not change them).
    const TPicks& Selected() const { return FSelected; }
    // The sets the memos show and the digits the memo picks.
    const TNumberSets& Sets() const { return FSets; }

    // Toggles a digit ('0'..'9') in one kind's pick, writes the memo and rebuilds the sets.
    void TogglePick(int kind, char digit);
    // Empties the memos, the picks and the sets.
    void Clear();
    // Writes the eight lines of the picks into mmChonDan (which rebuilds the sets).
    void RefreshPickMemo();
    // Reads the picks from mmChonDan and writes the take and exclude sets; emits PicksChanged.
    void BuildNumberSets();
    // Copies the numbers of the take (true) or exclude set to the clipboard, as "05,15,25" or one per line, and
    // emits Status with what was copied.
    void CopyNumberSet(bool take);

    QPlainTextEdit* mmChonDan = nullptr;
    QPlainTextEdit* mmDanLay = nullptr;
    QPlainTextEdit* mmDanLoai = nullptr;
    QPushButton* btnSaoChepLay = nullptr;  // "Sao chép": copies the take set's numbers
    QPushButton* btnSaoChepLoai = nullptr; // "Sao chép": copies the exclude set's numbers
    QCheckBox* chkMoiSoMotDong = nullptr;  // copy one number per line instead of "05,15,25"

signals:
    // The digits the memo picks changed (Sets().Picks).
    void PicksChanged();
    void Status(const QString& text);

private:
    TPicks FSelected;
    TNumberSets FSets;
};

} // namespace morvanel

#include "ui/thongke/ThongKePicksPanel.h"

#include "stats/BackTestRun.h"
#include "stats/NumberList.h"
#include "ui/common/QtSupport.h"

#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace morvanel {

namespace {

// Wide enough that "Đuôi: 0123456789" stays on one line.
constexpr int kPickMemoWidth = 120;

// A number list breaks between numbers only: Qt's line breaking keeps "05,15,25" together as one number and
// would cut it anywhere, so the shown text carries a zero-width space after each comma. Copying strips it again.
constexpr QChar kBreakAfterComma(0x200B);

QString WithBreaksBetweenNumbers(const std::string& text)
{
    QString shown = ToQString(text);
    shown.replace(QLatin1Char(','), QString(QLatin1Char(',')) + kBreakAfterComma);
    return shown;
}

// A box that shows whole lines only: its text area is cut to the last line that fits, the rest of the box stays
// blank, so that the bottom line is never half drawn whatever the box's height (screen size, scaling). The box
// scrolls by whole lines, so the text's last line is also whole once scrolled down.
class TWholeLinesEdit : public QPlainTextEdit
{
public:
    explicit TWholeLinesEdit(QWidget* parent) : QPlainTextEdit(parent)
    {
        // The strip below the last whole line is painted as the text area is, not as the window.
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QPlainTextEdit::resizeEvent(event);
        FitWholeLines();
    }

    void changeEvent(QEvent* event) override
    {
        QPlainTextEdit::changeEvent(event);
        if (event->type() == QEvent::FontChange) {
            FitWholeLines();
        }
    }

private:
    void FitWholeLines()
    {
        // The first line starts below the document's margin; each line is as high as the text layout makes a line
        // of this font, which rounds the font's metrics its own way, so it is measured rather than taken from them.
        QTextLayout probe(QStringLiteral("0"), font());
        probe.beginLayout();
        QTextLine line = probe.createLine();
        line.setLeadingIncluded(true);
        line.setLineWidth(1000);
        probe.endLayout();
        const int step = std::max(1, static_cast<int>(std::ceil(line.height())));
        const int margin = static_cast<int>(std::ceil(document()->documentMargin()));
        const int room = contentsRect().height();
        const int lines = std::max(1, (room - margin) / step);
        setViewportMargins(0, 0, 0, std::max(0, room - margin - lines * step));
    }
};

// A number set's box: whole lines, and a copy of its text without the break marks.
class TNumberListEdit : public TWholeLinesEdit
{
public:
    using TWholeLinesEdit::TWholeLinesEdit;

protected:
    QMimeData* createMimeDataFromSelection() const override
    {
        auto* data = new QMimeData;
        data->setText(textCursor().selection().toPlainText().remove(kBreakAfterComma));
        return data;
    }
};

} // namespace

TPicksPanel::TPicksPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlChonDan"));
    // Columns: 60 | half | half.
    auto* s = new QGridLayout(this);
    s->setContentsMargins(0, 0, 0, 0);
    s->setSpacing(0);
    s->setColumnStretch(1, 1);
    s->setColumnStretch(2, 1);

    mmChonDan = new TWholeLinesEdit(this);
    mmChonDan->setObjectName(QStringLiteral("mmChonDan"));
    mmChonDan->setFixedWidth(kPickMemoWidth);
    mmChonDan->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A tab typed into the picks would make a line the sets cannot read; Tab moves on, as in every other field.
    mmChonDan->setTabChangesFocus(true);
    mmChonDan->setToolTip(QStringLiteral("Các chữ số đã chọn; nhấp đúp vào bảng Đầu, Đuôi, Tổng, Chạm để chọn"));
    s->addWidget(mmChonDan, 0, 0);
    mmDanLay = new TNumberListEdit(this);
    mmDanLay->setObjectName(QStringLiteral("mmDanLay"));
    mmDanLay->setReadOnly(true);
    mmDanLay->setToolTip(QStringLiteral("Dàn Lấy: các số 00–99 khớp ít nhất một lựa chọn (đầu, đuôi, tổng hoặc chạm)"));
    s->addWidget(mmDanLay, 0, 1);
    mmDanLoai = new TNumberListEdit(this);
    mmDanLoai->setObjectName(QStringLiteral("mmDanLoai"));
    mmDanLoai->setReadOnly(true);
    mmDanLoai->setToolTip(QStringLiteral("Dàn Loại: các số 00–99 không khớp lựa chọn nào"));
    s->addWidget(mmDanLoai, 0, 2);
    s->setRowStretch(0, 1);

    btnSaoChepLay = new QPushButton(QStringLiteral("Sao chép"), this);
    btnSaoChepLay->setObjectName(QStringLiteral("btnSaoChepLay"));
    btnSaoChepLay->setToolTip(QStringLiteral("Sao chép các số của Dàn Lấy"));
    btnSaoChepLoai = new QPushButton(QStringLiteral("Sao chép"), this);
    btnSaoChepLoai->setObjectName(QStringLiteral("btnSaoChepLoai"));
    btnSaoChepLoai->setToolTip(QStringLiteral("Sao chép các số của Dàn Loại"));
    chkMoiSoMotDong = new QCheckBox(QStringLiteral("Mỗi số một dòng"), this);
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

    // Every change of the pick memo, hand edits included, rebuilds the number sets.
    connect(mmChonDan, &QPlainTextEdit::textChanged, this, &TPicksPanel::BuildNumberSets);
    connect(btnSaoChepLay, &QPushButton::clicked, this, [this] { CopyNumberSet(true); });
    connect(btnSaoChepLoai, &QPushButton::clicked, this, [this] { CopyNumberSet(false); });
}

void TPicksPanel::TogglePick(int kind, char digit)
{
    if (kind < 0 || kind >= kKindCount) {
        return;
    }
    std::string& pick = FSelected[static_cast<std::size_t>(kind)];
    pick = morvanel::TogglePick(pick, digit);
    RefreshPickMemo();
}

void TPicksPanel::Clear()
{
    // Emptying the pick memo rebuilds the sets once; emptying the two set memos after it leaves all three empty
    // until the next pick.
    mmChonDan->clear();
    mmDanLay->clear();
    mmDanLoai->clear();
    FSets = TNumberSets{};
    FSelected = TPicks{};
    emit PicksChanged();
}

void TPicksPanel::RefreshPickMemo()
{
    const QString text = ToQString(BuildPickMemo(FSelected));
    if (mmChonDan->toPlainText() == text) {
        BuildNumberSets(); // no text change to do it
    } else {
        mmChonDan->setPlainText(text);
    }
}

void TPicksPanel::BuildNumberSets()
{
    FSets = morvanel::BuildNumberSets(mmChonDan->toPlainText().toStdString());
    mmDanLay->setPlainText(WithBreaksBetweenNumbers(FSets.DanLay));
    mmDanLoai->setPlainText(WithBreaksBetweenNumbers(FSets.DanLoai));
    if (!FSets.Unread.empty()) {
        // The sets stand without those lines; the player sees which ones, not a set that silently lost a pick.
        QStringList lines;
        for (const std::string& line : FSets.Unread) {
            lines << ToQString(line);
        }
        emit Status(QStringLiteral("Không đọc được %1 (dạng: \"Đầu: 5 7\")").arg(lines.join(QStringLiteral("; "))));
    }
    emit PicksChanged();
}

void TPicksPanel::CopyNumberSet(bool take)
{
    const std::vector<int>& numbers = take ? FSets.TakeNumbers : FSets.ExcludeNumbers;
    const QString text = ToQString(NumberListText(numbers, chkMoiSoMotDong->isChecked()));
    QGuiApplication::clipboard()->setText(text);
    emit Status(QStringLiteral("Đã sao chép %1 số của %2")
                    .arg(static_cast<qulonglong>(numbers.size()))
                    .arg(ToQString(take ? kRuleTitleTake : kRuleTitleExclude)));
}

} // namespace morvanel

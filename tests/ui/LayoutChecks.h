#pragma once
// Checks that a window shows its texts whole, without pinning pixel sizes: a caption fits its column, the
// columns fit their grid, a label's text fits the label. Used on the user-interface thread.

#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QSize>
#include <QStringList>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace morvanel::test {

// The free area of the two screens a player has: 1366 x 768 at 100 % and 1920 x 1080 at 150 % (1280 x 720 in
// the window's pixels), less a task bar (40) and the window's frame and title bar (16 across, 40 down).
inline const QSize kFree1366At100(1366 - 16, 768 - 40 - 40);
inline const QSize kFree1920At150(1280 - 16, 720 - 40 - 40);

// A column's caption, every line of it, fits its section with the header's margins on both sides (a header
// elides what does not).
inline bool CaptionFits(const QTableView* grid, int column)
{
    const QHeaderView* header = grid->horizontalHeader();
    const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // A header that highlights the sections of a selected row draws their titles bold.
    QFont font = header->font();
    font.setBold(font.bold() || header->highlightSections());
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& line : title.split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest + 2 * margin <= header->sectionSize(column);
}

// The grid's shown columns fit its width: none is cut at the right edge.
inline bool ColumnsFit(const QTableView* grid)
{
    return grid->horizontalHeader()->length() <= grid->viewport()->width();
}

// The label's text shows whole on one line.
inline bool TextFits(const QLabel* label)
{
    // A caption's trailing space is a gap before the field, not text that must show.
    return label->fontMetrics().horizontalAdvance(label->text().trimmed()) <= label->contentsRect().width();
}

} // namespace morvanel::test

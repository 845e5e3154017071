#pragma once
// Checks that a window shows its texts whole, without pinning pixel sizes: a caption fits its column, the
// columns fit their grid, a label's text fits the label. Used on the user-interface thread.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSize>
#include <QStringList>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <functional>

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

// What a player cannot read on a window of `free` size, on every page of every tab set: a control that reaches
// past the window's edge (one inside a scrolled area may, the area scrolls to it), a button or a one-line label
// whose text is cut, a grid's column title cut or a column past the grid's edge. Each entry names the control and
// the page it was on; empty when everything shows whole. The window is shown offscreen at that size.
inline QStringList CutControls(QWidget* window, QSize free)
{
    window->resize(free);
    window->show();
    QApplication::processEvents();
    QStringList cut;
    if (window->width() > free.width() || window->height() > free.height()) {
        cut << QStringLiteral("window %1x%2").arg(window->width()).arg(window->height());
    }
    const auto name = [](const QWidget* w) {
        const QVariant text = w->property("text");
        return w->objectName() +
               (text.isValid() ? QStringLiteral(" '") + text.toString() + QLatin1Char('\'') : QString());
    };
    const auto inScrolledArea = [window](const QWidget* w) {
        for (const QWidget* p = w->parentWidget(); p != nullptr && p != window; p = p->parentWidget()) {
            if (qobject_cast<const QAbstractScrollArea*>(p) != nullptr) {
                return true;
            }
        }
        return false;
    };
    const auto checkPage = [&](const QString& page) {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(window) || w->isWindow() || inScrolledArea(w)) {
                continue;
            }
            const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
            if (!window->rect().contains(r)) {
                cut << page + QStringLiteral(": past the edge: ") + name(w);
                continue;
            }
            if (const auto* button = qobject_cast<const QAbstractButton*>(w);
                button != nullptr && button->width() < button->minimumSizeHint().width()) {
                cut << page + QStringLiteral(": narrow button: ") + name(w);
            }
            if (const auto* label = qobject_cast<const QLabel*>(w);
                label != nullptr && !label->wordWrap() && label->textFormat() != Qt::RichText &&
                !label->text().contains(QLatin1Char('\n')) && !TextFits(label)) {
                cut << page + QStringLiteral(": label cut: ") + name(w);
            }
            if (const auto* grid = qobject_cast<const QTableView*>(w);
                grid != nullptr && grid->model() != nullptr && grid->horizontalHeader()->isVisible()) {
                for (int c = 0; c < grid->model()->columnCount(); ++c) {
                    if (!grid->isColumnHidden(c) && !CaptionFits(grid, c)) {
                        cut << page + QStringLiteral(": title cut: ") + grid->objectName() + QLatin1Char(' ') +
                                   grid->model()->headerData(c, Qt::Horizontal).toString();
                    }
                }
            }
        }
    };
    // Every page of every tab set, one set at a time (a nested set's pages are walked with its parent's page shown).
    std::function<void(const QString&)> walk = [&](const QString& prefix) {
        checkPage(prefix.isEmpty() ? QStringLiteral("window") : prefix);
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            if (!tabs->isVisibleTo(window) || tabs->property("walked").toBool()) {
                continue;
            }
            tabs->setProperty("walked", true);
            const int was = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
                walk(prefix + QLatin1Char('/') + tabs->tabText(i));
            }
            tabs->setCurrentIndex(was);
            tabs->setProperty("walked", false);
        }
    };
    walk(QString());
    return cut;
}

// The tables and memos of a shown, active window that keep the focus on Tab (a table walking its cells, a memo
// typing a tab), on the page of each tab set that is current: none, when Tab always moves on.
inline QStringList TabTraps(QWidget* window)
{
    QStringList trapped;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        const bool trap =
            qobject_cast<QAbstractItemView*>(control) != nullptr || qobject_cast<QPlainTextEdit*>(control) != nullptr;
        if (!trap || !control->isVisibleTo(window) || control->focusPolicy() == Qt::NoFocus) {
            continue;
        }
        control->setFocus();
        if (QApplication::focusWidget() != control) {
            continue;
        }
        const QString before = control->property("plainText").toString();
        QTest::keyClick(control, Qt::Key_Tab);
        if (QApplication::focusWidget() == control || control->property("plainText").toString() != before) {
            trapped << control->objectName();
        }
    }
    return trapped;
}

} // namespace morvanel::test

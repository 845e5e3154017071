/*
 * Converts between the program's date values, UTF-8 text and Qt types, and holds widget setup that
 * several screens share. ApplyLocaleFormatSettings copies the locale's separators into
 * FormatSettings. DatePickerFormat reads the date separator back from there, so pickers set up
 * after the locale is applied use the locale's separator. ApplicationFont chooses its family once
 * per process, from a fixed list of candidates.
 */
#include "ui/QtSupport.h"

#include "ui/MessageBox.h"

#include <QDateEdit>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QTableView>
#include <QWidget>

#include <cmath>

namespace morvanel {

namespace {

// The values of 01/01/0001 and 31/12/9999, the first and last day a stored date can have.
const TDateValue kFirstDateValue = EncodeDate(1, 1, 1);
const TDateValue kLastDateValue = EncodeDate(9999, 12, 31);

QString FirstSeparator(const QString& format)
{
    // A date format such as "dd/MM/yyyy" or "d.M.yy": the first character that is not a pattern letter
    // or a quote is the separator the locale puts between day, month and year.
    for (const QChar c : format) {
        // For example, "dd/MM/yyyy" gives "/" and "d.M.yy" gives ".". A format made only of
        // letters, quotes and spaces gives an empty string, and the caller then keeps its default
        // separator.
        if (!c.isLetter() && c != u'\'' && !c.isSpace()) {
            return QString(c);
        }
    }
    return {};
}

} // namespace

QString ToQString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QDate ToQDate(TDateValue value)
{
    // NaN and infinities cannot name a day, so they give a null QDate.
    if (!std::isfinite(value)) {
        return {};
    }
    // DateOf drops the time of day, so a value falling partway through a day maps to that day.
    const TDateValue day = DateOf(value);
    // Checked before decoding: the calendar arithmetic is only defined for days in range.
    if (day == 0 || day < kFirstDateValue || day > kLastDateValue) {
        return {};
    }
    const TYmd d = DecodeDate(day);
    return QDate(d.Year, d.Month, d.Day);
}

TDateValue FromQDate(const QDate& date)
{
    TDateValue value = 0;
    if (date.isValid()) {
        // The result of TryEncodeDate is not checked; on failure the value stays at its initial 0.
        TryEncodeDate(date.year(), date.month(), date.day(), value); // leaves 0 outside the years 1..9999
    }
    return value;
}

TFormatSettings LocaleFormatSettings(const QLocale& locale)
{
    TFormatSettings settings;
    const QString group = locale.groupSeparator();
    const QString decimal = locale.decimalPoint();
    const QString date = FirstSeparator(locale.dateFormat(QLocale::ShortFormat));
    // An empty separator from the locale leaves the TFormatSettings default in place.
    if (!group.isEmpty()) {
        settings.ThousandSeparator = group.toStdString();
    }
    if (!decimal.isEmpty()) {
        settings.DecimalSeparator = decimal.toStdString();
    }
    if (!date.isEmpty()) {
        settings.DateSeparator = date.toStdString();
    }
    return settings;
}

void ApplyLocaleFormatSettings(const QLocale& locale)
{
    FormatSettings() = LocaleFormatSettings(locale);
}

QFont ApplicationFont(int pixelSize)
{
    // The list is searched once, on the first call; families installed later are not seen.
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char* candidate :
             {"Segoe UI", "DejaVu Sans Condensed", "DejaVu Sans", "Noto Sans", "Liberation Sans"}) {
            if (installed.contains(QString::fromLatin1(candidate), Qt::CaseInsensitive)) {
                return QString::fromLatin1(candidate);
            }
        }
        return QString();
    }();
    QFont font;
    if (!family.isEmpty()) {
        font.setFamily(family);
    } else {
        // When no candidate is installed, only a sans-serif style hint is given, and Qt picks the
        // family.
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPixelSize(pixelSize);
    return font;
}

QString DatePickerFormat()
{
    const QString sep = ToQString(FormatSettings().DateSeparator);
    return QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + QStringLiteral("yyyy");
}

void SetUpDatePicker(QDateEdit* picker)
{
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(DatePickerFormat());
}

void SetUpRowGrid(QTableView* grid, int rowHeight)
{
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

void CentreOnScreen(QWidget* widget)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // This moves the widget's centre onto the centre of the available area. The widget must
        // already have its final size, which is why ShowPlainBox calls adjustSize first.
        widget->move(screen->availableGeometry().center() - widget->rect().center());
    }
}

QPixmap SplashPixmap()
{
    QPixmap pixmap(420, 160);
    pixmap.fill(QColor(0xF4, 0xF1, 0xE8));
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x00, 0x00, 0x80));
    // The rectangle is shrunk by one pixel so that the frame's right and bottom edges fall inside
    // the 420 by 160 pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    QFont title = ApplicationFont(26);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(0, 30, pixmap.width(), 50), Qt::AlignCenter, kApplicationTitle);
    return pixmap;
}

} // namespace morvanel

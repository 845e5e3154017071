/*
 * Bridges the engine and Qt: it copies the locale's separators into the shared format settings,
 * picks the window font once from the installed families, finds the executable's folder, converts
 * date values to and from QDate, and paints the splash picture.
 */
#include "ThongKeAppSupport.h"

#include "MessageBox.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>

namespace morvanel {

namespace {

QString FirstSeparator(const QString& format)
{
    // A date format such as "dd/MM/yyyy" or "d.M.yy": the first character that is not a pattern letter
    // or a quote is the separator the locale puts between day, month and year.
    for (const QChar c : format) {
        // Spaces are skipped too, so "yyyy-MM-dd" gives "-" while "d MMM yyyy" gives nothing.
        if (!c.isLetter() && c != u'\'' && !c.isSpace()) {
            return QString(c);
        }
    }
    // No separator found; the caller keeps its default.
    return {};
}

} // namespace

TFormatSettings LocaleFormatSettings(const QLocale& locale)
{
    TFormatSettings settings;
    const QString group = locale.groupSeparator();
    const QString decimal = locale.decimalPoint();
    const QString date = FirstSeparator(locale.dateFormat(QLocale::ShortFormat));
    // An empty separator leaves that field as TFormatSettings starts it.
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
    // Searched once, on the first call; later calls reuse the family found.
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
        // No candidate installed: Qt picks a sans-serif by the hint.
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPixelSize(pixelSize);
    return font;
}

std::filesystem::path ExecutableDir()
{
    // applicationDirPath needs a live application object; without one, the current folder stands
    // in.
    if (QCoreApplication::instance()) {
        return std::filesystem::path(QCoreApplication::applicationDirPath().toStdU16String());
    }
    std::error_code ec;
    // The error_code overload does not throw; on failure it gives an empty path.
    return std::filesystem::current_path(ec);
}

QDate ToQDate(TDateValue value)
{
    // Zero and negative values both mean no date.
    if (value <= 0) {
        return {};
    }
    const TYmd d = DecodeDate(value);
    return QDate(d.Year, d.Month, d.Day);
}

TDateValue FromQDate(const QDate& date)
{
    TDateValue value = 0;
    // An invalid QDate leaves 0, the no-date value.
    if (date.isValid()) {
        TryEncodeDate(date.year(), date.month(), date.day(), value);
    }
    return value;
}

QPixmap SplashPixmap()
{
    QPixmap pixmap(420, 160);
    pixmap.fill(QColor(0xF4, 0xF1, 0xE8));
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x00, 0x00, 0x80));
    // Shrunk by one pixel so the border's right and bottom edges fall inside the 420 x 160
    // picture.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    QFont title = ApplicationFont(26);
    title.setBold(true);
    painter.setFont(title);
    // Centred in a 50-pixel band that starts 30 pixels from the top.
    painter.drawText(QRect(0, 30, pixmap.width(), 50), Qt::AlignCenter, kApplicationTitle);
    return pixmap;
}

} // namespace morvanel

#pragma once
// Application-wide pieces of the window program that the main window and its tests share: the locale's
// separators, the window font, where the executable lies and the start-up splash.

#include "DateValue.h"
#include "TextFormat.h"

#include <QDate>
#include <QFont>
#include <QLocale>
#include <QPixmap>
#include <QString>

#include <filesystem>
#include <string>

namespace morvanel {

// The separators the locale gives for grouped numbers, decimals and dates; an empty one is replaced by
// ',' '.' '/' respectively.
TFormatSettings LocaleFormatSettings(const QLocale& locale);

// Copies the locale's separators into FormatSettings(). Call once on the user-interface thread at start-up,
// before any other thread runs.
void ApplyLocaleFormatSettings(const QLocale& locale);

// Segoe UI at 16 pixels when it is installed, otherwise the closest sans-serif that is: DejaVu Sans Condensed,
// whose widths come near Segoe UI's so that the captions fit their fixed columns, then DejaVu Sans and others.
// `pixelSize` lets titles ask for the same family at another size.
QFont ApplicationFont(int pixelSize = 16);

// The folder of the running executable; the current folder when it cannot be found.
std::filesystem::path ExecutableDir();

// Date values and Qt dates. A date value of 0 (no date) gives an invalid QDate and back.
QDate ToQDate(TDateValue value);
TDateValue FromQDate(const QDate& date);

// UTF-8 text of the engine and the store as a Qt string.
inline QString ToQString(const std::string& text)
{
    return QString::fromStdString(text);
}

// The picture behind the start-up splash: the application title on a plain background.
QPixmap SplashPixmap();

} // namespace morvanel

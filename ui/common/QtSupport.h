#pragma once
// What every window of the program, its start-up and the screenshot tools share between the engine's plain values
// and Qt: text and dates as Qt takes them, the locale's separators, the window font, the date pickers, the grids,
// centring on the screen and the start-up splash. Used on the user-interface thread only, apart from ToQString,
// ToQDate and FromQDate, which are plain conversions.

#include "data/DateValue.h"
#include "data/TextFormat.h"

#include <QDate>
#include <QFont>
#include <QLocale>
#include <QPixmap>
#include <QString>

#include <optional>
#include <string_view>

class QDateEdit;
class QTableView;
class QWidget;

namespace morvanel {

// UTF-8 text of the engine and the store (a std::string, a literal, an exception's what()) as a Qt string. Bytes
// that are not UTF-8 become U+FFFD; nothing is dropped.
QString ToQString(std::string_view utf8);

// Date values and Qt dates, one rule for every window.
// ToQDate: the calendar day of the value's whole part (a time of day is dropped). An invalid QDate for 0 ("no
// date", also any time on that day), for a value that is not a number, and for a day outside the years 1..9999
// that a stored date can have. A date field given an invalid QDate keeps the day it showed, so a window never
// shows a made-up day for such a value.
QDate ToQDate(TDateValue value);
// FromQDate: the value of the day. 0 ("no date") for an invalid QDate and for a year outside 1..9999. The one
// calendar day whose value is 0, 30/12/1899, also gives 0: it reads as no date.
TDateValue FromQDate(const QDate& date);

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

// "dd/MM/yyyy" with the date separator of FormatSettings() in place of '/': how every date picker shows its day.
QString DatePickerFormat();

// A date picker as every window has it: a calendar drops down, the day shows as DatePickerFormat().
void SetUpDatePicker(QDateEdit* picker);

// A read-only grid of whole rows, one row selected at a time, without row numbers, with rows `rowHeight` pixels
// high and centred column titles that stay as they are while a row is selected.
void SetUpRowGrid(QTableView* grid, int rowHeight);

// Moves a top-level widget, at its present size, to the middle of the primary screen's available area (the
// screen less its task bars). Nothing without a screen.
void CentreOnScreen(QWidget* widget);

// The program's locale, Vietnamese (Vietnam) whatever the system's language: month and day names, and the one
// number convention of every window ('.' between thousands, ',' before decimals).
QLocale ProgramLocale();

// Makes the program Vietnamese throughout: ProgramLocale() becomes Qt's default locale and FormatSettings()
// takes its separators, and a translator gives Qt's own texts (dialog buttons, the file dialogs, the text fields'
// menus) in Vietnamese, since Qt ships no Vietnamese translation. Call once on the user-interface thread at
// start-up, after the application object exists and before any window.
void UseVietnamese();

// The Vietnamese text of one of Qt's own texts (`context` as Qt names it, e.g. "QPlatformTheme", "QFileDialog");
// empty when there is none, so Qt keeps its own.
QString VietnameseQtText(const char* context, const char* sourceText);

// A number typed into a field: digits with at most one decimal mark, either ',' or '.', so "0,7" and "0.7" are
// both 0.7; blanks around it are ignored. Empty for anything else ("", "1.000.000", "0,7,1", "abc").
std::optional<double> ParseDecimalField(const QString& text);

// Resizes a top-level widget to width × height, or to the primary screen's available area less the window frame
// where that is smaller, so that the window never reaches past the screen (high scaling, small screens).
void FitToScreen(QWidget* widget, int width, int height);

// The picture behind the start-up splash: the application title on a plain background.
QPixmap SplashPixmap();

} // namespace morvanel

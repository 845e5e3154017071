/*
 * Glue between the engine's plain values and Qt for every window: dates, text, locale separators,
 * Vietnamese for Qt's own texts, the window font, date pickers, grids, window placement and the
 * splash. UseVietnamese ties the locale parts together: it sets Qt's default locale, copies the
 * locale's separators into FormatSettings() through LocaleFormatSettings and FirstSeparator, and
 * installs a translator that looks Qt's texts up in kQtTexts through VietnameseQtText.
 * DatePickerFormat reads the date separator from FormatSettings(), so it shows the locale's
 * separator only after that copy has run. ToQDate and FromQDate both keep dates within the years
 * 1..9999, using 0 as "no date".
 */
#include "ui/common/QtSupport.h"

#include "ui/common/MessageBox.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <QTranslator>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace morvanel {

namespace {

// The values of 01/01/0001 and 31/12/9999, the first and last day a stored date can have.
const TDateValue kFirstDateValue = EncodeDate(1, 1, 1);
const TDateValue kLastDateValue = EncodeDate(9999, 12, 31);

// Returns the first character of the short date format that is not a letter, a quote or a blank:
// for "dd/MM/yyyy" the two 'd's are skipped and "/" is returned. It returns empty when there is no
// such character, and LocaleFormatSettings then keeps its default.
QString FirstSeparator(const QString& format)
{
    // A date format such as "dd/MM/yyyy" or "d.M.yy": the first character that is not a pattern letter
    // or a quote is the separator the locale puts between day, month and year.
    for (const QChar c : format) {
        if (!c.isLetter() && c != u'\'' && !c.isSpace()) {
            return QString(c);
        }
    }
    return {};
}

// One entry of the lookup: Qt's context name, the English source text exactly as Qt passes it
// (including '&' accelerators and "%1"), and the UTF-8 Vietnamese text.
struct TQtText
{
    const char* Context;
    const char* Source;
    const char* Vietnamese;
};

// Qt's own texts that the windows show: dialog buttons, the file dialogs, and the menus of text fields.
const TQtText kQtTexts[] = {
    {"QPlatformTheme", "OK", "Đồng ý"},
    {"QPlatformTheme", "Cancel", "Hủy"},
    {"QPlatformTheme", "Save", "Lưu"},
    {"QPlatformTheme", "Open", "Mở"},
    {"QPlatformTheme", "Yes", "Có"},
    {"QPlatformTheme", "No", "Không"},
    {"QPlatformTheme", "Close", "Đóng"},
    {"QPlatformTheme", "Apply", "Áp dụng"},
    {"QFileDialog", "Look in:", "Tìm trong:"},
    {"QFileDialog", "File &name:", "&Tên tệp:"},
    {"QFileDialog", "Files of type:", "Loại tệp:"},
    {"QFileDialog", "&Open", "&Mở"},
    {"QFileDialog", "&Save", "&Lưu"},
    {"QFileDialog", "&Choose", "&Chọn"},
    {"QFileDialog", "Cancel", "Hủy"},
    {"QFileDialog", "Save As", "Lưu thành"},
    {"QFileDialog", "Open", "Mở"},
    {"QFileDialog", "Back", "Lùi"},
    {"QFileDialog", "Forward", "Tiến"},
    {"QFileDialog", "Parent Directory", "Thư mục cha"},
    {"QFileDialog", "Create New Folder", "Tạo thư mục mới"},
    {"QFileDialog", "New Folder", "Thư mục mới"},
    {"QFileDialog", "List View", "Danh sách"},
    {"QFileDialog", "Detail View", "Chi tiết"},
    {"QFileDialog", "Directory:", "Thư mục:"},
    {"QFileDialog", "Directories", "Thư mục"},
    {"QFileDialog", "All Files (*)", "Mọi tệp (*)"},
    {"QFileDialog", "My Computer", "Máy tính"},
    {"QFileDialog", "Computer", "Máy tính"},
    {"QFileDialog", "Recent Places", "Nơi gần đây"},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?", "%1 đã có.\nGhi đè lên tệp này?"},
    {"QFileDialog", "&Rename", "Đổi &tên"},
    {"QFileDialog", "&Delete", "&Xóa"},
    {"QFileDialog", "Show &hidden files", "Hiện tệp &ẩn"},
    {"QFileSystemModel", "Name", "Tên"},
    {"QFileSystemModel", "Size", "Cỡ"},
    {"QFileSystemModel", "Type", "Loại"},
    {"QFileSystemModel", "Kind", "Loại"},
    {"QFileSystemModel", "Date Modified", "Ngày sửa"},
    {"QLineEdit", "&Undo", "&Hoàn tác"},
    {"QLineEdit", "&Redo", "&Làm lại"},
    {"QLineEdit", "Cu&t", "&Cắt"},
    {"QLineEdit", "&Copy", "&Sao chép"},
    {"QLineEdit", "&Paste", "&Dán"},
    {"QLineEdit", "Delete", "Xóa"},
    {"QLineEdit", "Select All", "Chọn tất cả"},
    {"QWidgetTextControl", "&Undo", "&Hoàn tác"},
    {"QWidgetTextControl", "&Redo", "&Làm lại"},
    {"QWidgetTextControl", "Cu&t", "&Cắt"},
    {"QWidgetTextControl", "&Copy", "&Sao chép"},
    {"QWidgetTextControl", "&Paste", "&Dán"},
    {"QWidgetTextControl", "Delete", "Xóa"},
    {"QWidgetTextControl", "Select All", "Chọn tất cả"},
    {"QWidgetTextControl", "Copy &Link Location", "Sao chép địa chỉ &liên kết"},
};

// Answers from kQtTexts rather than from a loaded translation file, so it reports itself as not
// empty even though nothing is loaded into it.
class TVietnameseQtTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    // The disambiguation and the plural count are ignored, so a text has one Vietnamese form for
    // any count.
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        return VietnameseQtText(context, sourceText);
    }
};

} // namespace

QLocale ProgramLocale()
{
    return QLocale(QLocale::Vietnamese, QLocale::Vietnam);
}

void UseVietnamese()
{
    QLocale::setDefault(ProgramLocale());
    ApplyLocaleFormatSettings(ProgramLocale());
    // The static pointer makes repeated calls install the translator only once; its parent, the
    // application object, owns it.
    static TVietnameseQtTranslator* translator = nullptr;
    if (translator == nullptr) {
        translator = new TVietnameseQtTranslator(QCoreApplication::instance());
        QCoreApplication::installTranslator(translator);
    }
}

QString VietnameseQtText(const char* context, const char* sourceText)
{
    if (context == nullptr || sourceText == nullptr) {
        return {};
    }
    // A linear, exact, case-sensitive search in which the first entry matching both context and
    // source wins; the same English text under another context, such as "Cancel" under
    // QFileDialog, needs its own entry.
    for (const TQtText& t : kQtTexts) {
        if (std::strcmp(t.Context, context) == 0 && std::strcmp(t.Source, sourceText) == 0) {
            return QString::fromUtf8(t.Vietnamese);
        }
    }
    return {};
}

std::optional<double> ParseDecimalField(const QString& text)
{
    // Accepts an optional sign, then digits with at most one ',' or '.', or a mark followed by
    // digits: "5.", ".5" and "-0,7" match, while "1.000.000" fails on its second mark.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    trimmed.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = trimmed.toDouble(&ok); // QString::toDouble reads the C locale's '.' only
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString ToQString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QDate ToQDate(TDateValue value)
{
    // NaN and infinities are rejected before DateOf, so the range check below compares real
    // numbers only.
    if (!std::isfinite(value)) {
        return {};
    }
    // Only the whole day matters: 0.5, noon of the zero day, gives day 0 and so an invalid QDate.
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
    // An invalid QDate is never encoded and stays 0, "no date".
    if (date.isValid()) {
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
    // Each separator the locale leaves empty keeps the TFormatSettings default; toStdString gives
    // UTF-8, so a separator of more than one byte survives.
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
    // All three separators are replaced in one assignment; nothing guards it against readers on
    // other threads.
    FormatSettings() = LocaleFormatSettings(locale);
}

QFont ApplicationFont(int pixelSize)
{
    // The family is chosen once per process, on the first call, in the order of preference below;
    // fonts installed later are not seen.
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
        // No candidate is installed: Qt picks any sans-serif family.
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPixelSize(pixelSize);
    return font;
}

QString DatePickerFormat()
{
    // With "." as the separator the format becomes "dd.MM.yyyy"; before ApplyLocaleFormatSettings
    // has run, the default separator is used.
    const QString sep = ToQString(FormatSettings().DateSeparator);
    return QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + QStringLiteral("yyyy");
}

void SetUpDatePicker(QDateEdit* picker)
{
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(DatePickerFormat());
    // Month and day names in Vietnamese whatever the system's language.
    picker->setLocale(ProgramLocale());
    // The calendar popup gets the locale too, and weeks start on Monday.
    if (QCalendarWidget* calendar = picker->calendarWidget()) {
        calendar->setLocale(ProgramLocale());
        calendar->setFirstDayOfWeek(Qt::Monday);
    }
}

void SetUpRowGrid(QTableView* grid, int rowHeight)
{
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // A selected row would turn every title bold, wider than the column it was sized for.
    grid->horizontalHeader()->setHighlightSections(false);
}

void CentreOnScreen(QWidget* widget)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // rect() starts at the origin, so its centre is half the size: a 800×600 widget on an
        // available area of 1920×1040 at (0,0) moves to (959,519) − (399,299) = (560,220).
        widget->move(screen->availableGeometry().center() - widget->rect().center());
    }
}

void FitToScreen(QWidget* widget, int width, int height)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // A title bar and borders the window manager adds; the frame is not known before the window is shown.
        constexpr int kFrameAllowance = 40;
        const QRect area = screen->availableGeometry();
        // 16 pixels are left for the side borders: asking 1400×900 on an available area of
        // 1366×728 gives 1350×688.
        width = std::min(width, area.width() - 16);
        height = std::min(height, area.height() - kFrameAllowance);
    }
    // The width never drops below what the widget's layout needs, even where that is wider than
    // the screen; the height has no such floor.
    widget->resize(std::max(width, widget->minimumSizeHint().width()), height);
}

QPixmap SplashPixmap()
{
    QPixmap pixmap(420, 160);
    pixmap.fill(QColor(0xF4, 0xF1, 0xE8));
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x00, 0x00, 0x80));
    // The rectangle is shrunk by one pixel so that the one-pixel border lies inside the pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    QFont title = ApplicationFont(26);
    title.setBold(true);
    painter.setFont(title);
    // The title is centred in a band 50 pixels high, 30 pixels from the top.
    painter.drawText(QRect(0, 30, pixmap.width(), 50), Qt::AlignCenter, kApplicationTitle);
    return pixmap;
}

} // namespace morvanel

/*
 * Turns the lô and đề results into captions, chance lines and text tables of titled columns and
 * rows of strings, and writes any table as CSV or tab-separated text. Each table builder reads one
 * result and pushes one row of strings per item. A cell whose day has no draw, or names a day the
 * store lacks, gets a kind through SetKind, called before the row is pushed so that Rows.size() is
 * that row's index. Captions fall back to the result's Refusal when it is not Ok, and chance lines
 * are empty when the top has no candidates.
 */
#include "stats/LoTextTables.h"

#include "data/TextFormat.h"
#include "stats/BackTestCsv.h"
#include "stats/Holes.h"
#include "stats/Index.h"

namespace morvanel {

namespace {

std::string DayText(TDateValue day)
{
    // A day as the tables name it, the date followed by its weekday code in brackets, e.g.
    // "15/02/2024 (T5)".
    return FormatDateDMY(day) + " (" + DateToThuCode(day) + ")";
}

std::string BaseText(const TLoSeries& s, std::span<const TKQXSOptimized> rows)
{
    // The base day is the series' last index, so this needs an Ok series with a non-empty Index;
    // every caller reaches it only when the result is Ok.
    return DayText(rows[AsIndex(s.Index.back())].Ngay);
}

std::string XienText(const TLoXienRow& row)
{
    std::string text = TwoDigitText(row.Numbers[0]) + "-" + TwoDigitText(row.Numbers[1]);
    // A negative third number marks a pair (TopRows stores -1 there for size 2): a pair prints as
    // "03-17", a triple as "03-17-42".
    return row.Numbers[2] >= 0 ? text + "-" + TwoDigitText(row.Numbers[2]) : text;
}

TLoCellKind KindOf(const TDeCell& cell)
{
    // Draw, NotStored and Outside all become Plain, so a grid cell is coloured only when its day
    // has no draw or is missing from the store.
    switch (cell.Kind) {
    case TDeCellKind::NoDraw:
        return TLoCellKind::NoDraw;
    case TDeCellKind::Missing:
        return TLoCellKind::Missing;
    case TDeCellKind::Draw:
    case TDeCellKind::NotStored:
    case TDeCellKind::Outside:
        break;
    }
    return TLoCellKind::Plain;
}

} // namespace

TLoCellKind TLoTextTable::KindAt(std::size_t row, std::size_t column) const
{
    // Any cell past the stored rows or past a row's stored cells reads Plain, which lets Kinds
    // stay shorter than Rows.
    return row < Kinds.size() && column < Kinds[row].size() ? Kinds[row][column] : TLoCellKind::Plain;
}

void TLoTextTable::SetKind(std::size_t row, std::size_t column, TLoCellKind kind)
{
    // Setting Plain where Plain is already read returns without growing Kinds, so Kinds only
    // reaches as far as its last non-Plain cell.
    if (kind == TLoCellKind::Plain && KindAt(row, column) == TLoCellKind::Plain) {
        return;
    }
    if (Kinds.size() <= row) {
        Kinds.resize(row + 1);
    }
    if (Kinds[row].size() <= column) {
        // Cells opened between the old end and `column` are filled with Plain.
        Kinds[row].resize(column + 1, TLoCellKind::Plain);
    }
    Kinds[row][column] = kind;
}

std::string ChanceText(double value)
{
    // Zero still prints as 0.0000; a positive value under 0.0001, e.g. 0.00003, prints as "<
    // 0.0001", while 0.25 prints as 0.2500.
    if (value > 0 && value < 0.0001) {
        return "< " + FormatFixed(0.0001, 4);
    }
    return FormatFixed(value, 4);
}

std::string LoRoiCaption(const TLoRoiResult& r, TWeekday weekday)
{
    if (!r.Ok) {
        return r.Refusal;
    }
    // The window's missing days follow the base day; then only those falling between the day
    // before and the base day follow the day before. A negative DeBefore prints as "--".
    return "Lô rơi " + WindowText(r.Series, weekday) + " đến " + DayText(r.Base.Date) + MissingDaysNote(r.MissingDays) +
           ". Ngày trước " + DayText(r.Base.DayBefore) +
           MissingDaysNote(MissingBetween(r.MissingDays, r.Base.DayBefore, r.Base.Date)) + ", đề " +
           (r.Base.DeBefore >= 0 ? TwoDigitText(r.Base.DeBefore) : "--") + ", rơi từ đề: " +
           (r.Base.DeFellTimes > 0 ? "có (" + std::to_string(r.Base.DeFellTimes) + " lần)" : "không") +
           ". Trung bình " + FormatFixed(r.MeanFallen, 2) + " số rơi mỗi ngày; may rủi " +
           FormatFixed(r.MeanExpected, 2) + ".";
}

std::string LoKepCaption(const TLoKepResult& r, std::span<const TKQXSOptimized> rows, TWeekday weekday)
{
    return r.Ok ? "Lô kép " + WindowText(r.Series, weekday) + " đến " + BaseText(r.Series, rows) +
                      MissingDaysNote(r.MissingDays)
                : r.Refusal;
}

std::string LoXienCaption(const TLoXienResult& r, std::span<const TKQXSOptimized> rows, TWeekday weekday)
{
    if (!r.Ok) {
        return r.Refusal;
    }
    return "Lô xiên " + std::to_string(r.Size) + ", " + WindowText(r.Series, weekday) + " đến " +
           BaseText(r.Series, rows) + ". Một " + (r.Size == 2 ? "cặp" : "bộ ba") + " cho trước cùng về trung bình " +
           FormatFixed(r.ExpectedDays, 2) + " ngày.";
}

std::string GanDanCaption(const TGanDanResult& r, std::span<const TKQXSOptimized> rows, const TGanDanQuery& q)
{
    if (!r.Ok) {
        return r.Refusal;
    }
    // The weekday name is added only for a weekday's series. A LastHit of 0 means the number never
    // came in the series, and the caption reads "chưa về" instead of a date.
    std::string text = std::string("Gan dàn (") + (q.De ? "đề" : "lô") + ") đến " + BaseText(r.Series, rows) +
                       (q.Weekday != 0 ? " · " + WeekdayName(q.Weekday) : "") + ", " + std::to_string(r.Series.Days) +
                       " ngày" + MissingDaysNote(r.MissingDays) + ". Gan hiện tại " + std::to_string(r.Current) +
                       " ngày" + (r.LastHit != 0 ? " (về " + FormatDateDMY(r.LastHit) + ")" : " (chưa về)") +
                       ", may rủi " + ChanceText(r.ChanceCurrent) + ".";
    // The longest-gap sentence is added only when a gap of positive length was found.
    if (r.Longest.Length > 0) {
        text += " Gan dài nhất " + std::to_string(r.Longest.Length) + " ngày, " + FormatDateDMY(r.Longest.From) +
                " – " + FormatDateDMY(r.Longest.To) + "; may rủi một lần " + ChanceText(r.ChanceLongest) + ", trong " +
                std::to_string(r.Series.Days) + " ngày " + ChanceText(r.ChanceLongestInSeries) + ".";
    }
    return text;
}

std::string DeCountsCaption(const TDeCounts& r, std::span<const TKQXSOptimized> rows, TWeekday weekday)
{
    return r.Ok ? "Đầu, đuôi, tổng của đề, " + WindowText(r.Series, weekday) + " đến " + BaseText(r.Series, rows)
                : r.Refusal;
}

std::string DeWeeksCaption(const TDeWeekGrid& g)
{
    if (!g.Ok) {
        return g.Refusal;
    }
    // The first and last week may hold days of the months around the range: its months are those of the first
    // and last day inside it.
    TDateValue first = 0, last = 0;
    // first keeps the date of the first cell inside the range and last that of the final one.
    // substr(3) drops "dd/", so "15/02/2024" becomes "02/2024".
    for (const auto& week : g.Weeks) {
        for (const TDeCell& cell : week) {
            if (cell.Kind != TDeCellKind::Outside) {
                first = first == 0 ? cell.Date : first;
                last = cell.Date;
            }
        }
    }
    return "3 càng theo tuần, " + FormatDateDMY(first).substr(3) + " – " + FormatDateDMY(last).substr(3) +
           " (đề là hai số cuối; trong ngoặc: đầu, đuôi, tổng của đề)";
}

std::string DeYearCaption(const TDeYearTable& t)
{
    return t.Ok ? "3 càng năm " + std::to_string(t.Year) + " theo ngày (đề là hai số cuối)" : t.Refusal;
}

std::string DeGanCaption(const TDeGanResult& r, std::span<const TKQXSOptimized> rows, TWeekday weekday)
{
    return r.Ok ? "Gan đầu, đuôi của đề" + (weekday != 0 ? " · " + WeekdayName(weekday) : std::string()) + " đến " +
                      BaseText(r.Series, rows) + ", toàn bộ " + FormatGrouped(r.Series.Days) + " ngày" +
                      MissingDaysNote(r.MissingDays)
                : r.Refusal;
}

std::string LoRoiChanceLine(const TChanceTop& top)
{
    // An empty string when the top has no candidates, so a result that is not Ok gets no line; the
    // same holds for each chance line below.
    return top.Candidates > 0 ? FormatChanceTopLine(top, "ngày", "có", "số rơi") : std::string();
}

std::string LoKepChanceLine(const TChanceTop& top)
{
    return top.Candidates > 0 ? FormatChanceTopLine(top, "số kép", "về", "ngày") : std::string();
}

std::string LoXienChanceLine(const TLoXienResult& r, const TChanceTop& top)
{
    return top.Candidates > 0 ? FormatChanceTopLine(top, r.Size == 2 ? "cặp" : "bộ ba", "cùng về", "ngày")
                              : std::string();
}

std::string DeCountsChanceLine(const TChanceTop& top)
{
    // Đầu, đuôi and tổng of a fair đề are each one of 10 equally likely digits: one range serves the three columns.
    return top.Candidates > 0 ? FormatChanceTopLine(top, "chữ số", "về", "lần") + ", ở mỗi cột Đầu, Đuôi, Tổng"
                              : std::string();
}

std::string DeGanChanceLine(const TChanceTop& gan)
{
    return gan.Candidates > 0 ? FormatChanceTopLine(gan, "chữ số", "gan", "ngày") + ", ở mỗi cột Gan đầu, Gan đuôi"
                              : std::string();
}

std::string DeMaxGanChanceLine(const TChanceTop& maxGan)
{
    return maxGan.Candidates > 0
               ? FormatChanceTopLine(maxGan, "chữ số", "có gan max", "ngày") + ", ở mỗi cột Gan max đầu, Gan max đuôi"
               : std::string();
}

TLoTextTable LoRoiNumbersTable(const TLoRoiResult& r)
{
    TLoTextTable t{{"Số", "Hôm trước", "Hôm nay"}, {}, {}};
    // One row per number, in the order of r.Numbers.
    for (const TLoRoiNumber& n : r.Numbers) {
        t.Rows.push_back({TwoDigitText(n.Number), std::to_string(n.TimesBefore), std::to_string(n.TimesToday)});
    }
    return t;
}

TLoTextTable LoRoiDaysTable(const TLoRoiResult& r)
{
    TLoTextTable t{{"Ngày", "Ngày trước", "Số rơi", "Số ngày trước", "May rủi", "Rơi từ đề"}, {}, {}};
    for (const TLoRoiDay& d : r.Window) {
        // The draw days the store lacks between this day's day before and the day itself. When
        // there are any, column 1 ("Ngày trước") is marked Missing and names them.
        const std::vector<TDateValue> across = MissingBetween(r.MissingDays, d.DayBefore, d.Date);
        if (!across.empty()) {
            t.SetKind(t.Rows.size(), 1, TLoCellKind::Missing);
        }
        // "Rơi từ đề" stays blank unless the previous đề fell, e.g. "42 (2)" when it fell twice.
        t.Rows.push_back(
            {DayText(d.Date), DayText(d.DayBefore) + MissingDaysNote(across), std::to_string(d.Fallen),
             std::to_string(d.Distinct), FormatFixed(d.Expected, 2),
             d.DeFellTimes > 0 ? TwoDigitText(d.DeBefore) + " (" + std::to_string(d.DeFellTimes) + ")" : ""});
    }
    return t;
}

TLoTextTable LoKepTable(const TLoKepResult& r)
{
    TLoTextTable t{{"Số", "Ngày về", "Lần", "Về gần nhất", "Gan", "Các ngày về"}, {}, {}};
    for (const TLoKepRow& row : r.Rows) {
        std::string hits;
        for (const TLoKepHit& hit : row.Hits) {
            // Hit days are joined with ", ", and a day with more than one hit adds its count, e.g.
            // "01/02/2024 (2 nháy)".
            hits += (hits.empty() ? "" : ", ") + FormatDateDMY(hit.Date) +
                    (hit.Times > 1 ? " (" + std::to_string(hit.Times) + " nháy)" : "");
        }
        // A LastSeen of 0 means the double never came, shown as "chưa về".
        t.Rows.push_back({TwoDigitText(row.Number), std::to_string(row.Days), std::to_string(row.Times),
                          row.LastSeen != 0 ? FormatDateDMY(row.LastSeen) : "chưa về", std::to_string(row.Gan), hits});
    }
    return t;
}

TLoTextTable LoXienTable(const TLoXienResult& r, const TChanceTop& top)
{
    TLoTextTable t{{r.Size == 2 ? "Cặp" : "Bộ ba", "Ngày cùng về", "Về gần nhất", "May rủi cùng hạng"}, {}, {}};
    for (std::size_t k = 0; k < r.Top.size(); ++k) {
        const TLoXienRow& row = r.Top[k];
        // The rank column is empty when top has fewer ranks than r.Top has rows, e.g. an empty
        // top.
        t.Rows.push_back({XienText(row), std::to_string(row.Days), FormatDateDMY(row.LastDay),
                          k < top.Ranks.size() ? RangeText(top.Ranks[k]) : std::string()});
    }
    return t;
}

TLoTextTable LoXienSetTable(const TLoXienResult& r)
{
    TLoTextTable t{{"Ngày cùng về"}, {}, {}};
    for (const TDateValue day : r.SetDays) {
        t.Rows.push_back({DayText(day)});
    }
    return t;
}

TLoTextTable GanDanGapsTable(const TGanDanResult& r)
{
    TLoTextTable t{{"Gan", "Từ", "Đến", "Ghi chú"}, {}, {}};
    // Walks Gaps backwards, so the last gap in Gaps becomes the first row.
    for (auto it = r.Gaps.rbegin(); it != r.Gaps.rend(); ++it) {
        // An open gap is noted "đang gan", one that starts at the first draw "từ đầu dữ liệu", and
        // any other gets no word.
        std::string note = it->Open ? "đang gan" : (it->FromStart ? "từ đầu dữ liệu" : "");
        if (!it->Missing.empty()) {
            // With no word before it, the missing days take MissingDaysText's form; after a word
            // they take MissingDaysNote's. Either way the note cell (column 3) is marked Missing.
            note += note.empty() ? MissingDaysText(it->Missing) : MissingDaysNote(it->Missing);
            t.SetKind(t.Rows.size(), 3, TLoCellKind::Missing);
        }
        t.Rows.push_back({std::to_string(it->Length), FormatDateDMY(it->From), FormatDateDMY(it->To), note});
    }
    return t;
}

TLoTextTable DeWeeksTable(const TDeWeekGrid& g)
{
    TLoTextTable t{{"Tuần", "Thứ 2", "Thứ 3", "Thứ 4", "Thứ 5", "Thứ 6", "Thứ 7", "CN"}, {}, {}};
    for (const auto& week : g.Weeks) {
        // The first cell labels the week as "dd/mm–dd/mm" from its first and seventh cells, so
        // each week needs at least seven cells.
        std::vector<std::string> cells{FormatDateDMY(week[0].Date).substr(0, 5) + "–" +
                                       FormatDateDMY(week[6].Date).substr(0, 5)};
        for (const TDeCell& cell : week) {
            // The kind goes at cells.size() before the push, so column 1 holds the week's first
            // day and the label column stays Plain.
            t.SetKind(t.Rows.size(), cells.size(), KindOf(cell));
            cells.push_back(DeCellLongText(cell));
        }
        t.Rows.push_back(std::move(cells));
    }
    return t;
}

TLoTextTable DeYearTable(const TDeYearTable& table)
{
    TLoTextTable t{{"Ngày"}, {}, {}};
    // Month columns T1 to T12 follow "Ngày".
    for (int m = 1; m <= 12; ++m) {
        std::string title = "T";
        title += std::to_string(m);
        t.Columns.push_back(std::move(title));
    }
    // One row per day of the month, 1 to 31. Each row takes its cells from table.Days[d], one per
    // month, shifted one column right by the day label.
    for (std::size_t d = 0; d < 31; ++d) {
        std::vector<std::string> cells{std::to_string(d + 1)};
        for (const TDeCell& cell : table.Days[d]) {
            t.SetKind(t.Rows.size(), cells.size(), KindOf(cell));
            cells.push_back(DeCellText(cell));
        }
        t.Rows.push_back(std::move(cells));
    }
    return t;
}

TLoTextTable DeCountsTable(const TDeCounts& r)
{
    TLoTextTable t{{"Số", "Đầu", "Đuôi", "Tổng"}, {}, {}};
    // Digits 0 to 9 index the Đầu, Đuôi and Tổng counts alike.
    for (std::size_t d = 0; d < 10; ++d) {
        t.Rows.push_back(
            {std::to_string(d), std::to_string(r.Dau[d]), std::to_string(r.Duoi[d]), std::to_string(r.Tong[d])});
    }
    return t;
}

TLoTextTable DeGanTable(const TDeGanResult& r)
{
    TLoTextTable t{{"Chữ số", "Gan đầu", "Gan max đầu", "Gan đuôi", "Gan max đuôi"}, {}, {}};
    for (std::size_t d = 0; d < 10; ++d) {
        t.Rows.push_back({std::to_string(d), std::to_string(r.Dau[d].Gan), std::to_string(r.Dau[d].MaxGan),
                          std::to_string(r.Duoi[d].Gan), std::to_string(r.Duoi[d].MaxGan)});
    }
    return t;
}

std::string LoTableCsv(const TLoTextTable& table)
{
    // The UTF-8 byte-order mark comes first, before the title line.
    std::string out = "\xEF\xBB\xBF";
    const auto line = [&out](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            // Each field goes through CsvField, which quotes only where needed; fields are
            // separated by commas and lines end in CR LF.
            out += CsvField(cells[i]);
        }
        out += "\r\n";
    };
    line(table.Columns);
    for (const auto& row : table.Rows) {
        line(row);
    }
    return out;
}

std::string LoTableTsv(const TLoTextTable& table)
{
    std::string out;
    const auto line = [&out](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) {
                out += '\t';
            }
            // Cells are written as they are, with no quoting, tab between them and LF after each
            // line.
            out += cells[i];
        }
        out += "\n";
    };
    line(table.Columns);
    for (const auto& row : table.Rows) {
        line(row);
    }
    return out;
}

} // namespace morvanel

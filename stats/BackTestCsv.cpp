/*
 * Builds the back-test CSV text. CsvField quotes a field only when it holds a comma, quote, CR or
 * LF. BackTestRowsToCsv writes a byte-order mark, a title line, then one line per row. The
 * frame-day and part columns are added to the header and to every row under the same conditions,
 * so each line has the same number of fields.
 */
#include "stats/BackTestCsv.h"

#include "data/KQXSRecord.h"

namespace morvanel {

std::string CsvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') {
            // Each inner quote is doubled, so a"b becomes "a""b".
            out += '"';
        }
        out += c;
    }
    out += '"';
    return out;
}

std::string BackTestRowsToCsv(std::span<const TBackTestRow> rows, std::string_view ruleTitle, int frame, bool parts)
{
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    constexpr std::string_view kEol = "\r\n";

    std::string out(kBom);
    for (const std::string_view title : BackTestColumnTitles(ruleTitle)) {
        // Until the first title is added, out holds only the BOM, so no comma goes before that
        // title.
        if (out.size() > kBom.size()) {
            out += ',';
        }
        out += CsvField(title);
    }
    if (frame > 1) {
        out += ',';
        out += kFrameDayTitle;
    }
    if (parts) {
        out += ',';
        out += kPartTitle;
    }
    out += kEol;
    for (const TBackTestRow& row : rows) {
        // Numbers and the date are written as they are, and only the text fields go through
        // CsvField.
        out += std::to_string(row.STT);
        out += ',';
        out += DateToNgayText(row.Ngay);
        out += ',';
        out += CsvField(row.DanLoai);
        out += ',';
        out += CsvField(row.RODA);
        out += ',';
        out += std::to_string(row.ThangThua);
        out += ',';
        out += std::to_string(row.TongCong);
        if (frame > 1) {
            out += ',';
            out += FrameDayText(row.FrameDay);
        }
        if (parts) {
            out += ',';
            out += PartText(row.InChosenPart);
        }
        out += kEol;
    }
    return out;
}

} // namespace morvanel

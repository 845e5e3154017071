#include "data/CsvImport.h"

#include "data/DrawCalendar.h"
#include "data/DrawClock.h"
#include "data/RodaTable.h"

#include "data/TextFormat.h"
#include <SQLiteCpp/SQLiteCpp.h>

#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace morvanel {

namespace {

bool IsExactDigits(const std::string& text, std::size_t count)
{
    return text.size() == count && IsDigitText(text);
}

// Fills the record from the fields, or says what is wrong.
bool ReadRow(const std::vector<std::string>& fields, TKQXSRecord& record, std::string& reason)
{
    if (fields.size() != kPrizes.size() + 1) {
        reason = "expected " + std::to_string(kPrizes.size() + 1) + " fields, found " + std::to_string(fields.size());
        return false;
    }
    const std::string& ngay = fields[0];
    TDateValue date = 0;
    // The stored form is compared as text everywhere, so only the zero-padded form is accepted.
    const bool shaped = ngay.size() == 10 && ngay[4] == '-' && ngay[7] == '-' && IsExactDigits(ngay.substr(0, 4), 4) &&
                        IsExactDigits(ngay.substr(5, 2), 2) && IsExactDigits(ngay.substr(8, 2), 2);
    if (!shaped || !TryParseNgayText(ngay, date)) {
        reason = "Ngay \"" + ngay + "\" is not a real date in the form yyyy-mm-dd";
        return false;
    }
    // Date values up to 0 mean "no date" to the store, which would keep such a day out of every statistic.
    if (date < EncodeDate(1900, 1, 1)) {
        reason = "Ngay \"" + ngay + "\" lies before 1900";
        return false;
    }
    // No website publishes a result for such a day; a row for it could only hold another day's numbers.
    if (const TNoDrawReason noDraw = NoDrawReasonOf(date); noDraw != TNoDrawReason::None) {
        reason = "Ngay \"" + ngay + "\": " + std::string(NoDrawText(noDraw)) + ", no draw that day";
        return false;
    }
    record.Clear();
    record.Ngay = ngay;
    record.NgayDate = date;
    record.Thu = DateToThuCode(date);
    for (std::size_t p = 0; p < kPrizes.size(); ++p) {
        const std::string& value = fields[p + 1];
        if (!IsExactDigits(value, static_cast<std::size_t>(kPrizes[p].DigitCount))) {
            reason = std::string(kPrizes[p].Column) + " \"" + value + "\" is not exactly " +
                     std::to_string(kPrizes[p].DigitCount) + " digits";
            return false;
        }
        record.*kPrizes[p].Field = value;
    }
    return true;
}

void StripLineEnd(std::string& line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
}

// The next line without its '\n', keeping at most kMaxCsvLineBytes + 1 of its bytes (enough to tell that it is
// too long) while consuming all of them; `consumed` grows by every byte taken from the stream. Stops taking bytes
// once `consumed` passes kMaxCsvFileBytes. False when the stream had nothing left.
bool ReadBoundedLine(std::istream& in, std::string& line, std::uint64_t& consumed)
{
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    if (!buffer) {
        return false;
    }
    bool any = false;
    while (consumed <= kMaxCsvFileBytes) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            break;
        }
        any = true;
        ++consumed;
        if (c == '\n') {
            break;
        }
        if (line.size() <= kMaxCsvLineBytes) {
            line.push_back(static_cast<char>(c));
        }
    }
    return any;
}

} // namespace

bool ReadCsvRow(std::string_view line, TKQXSRecord& record, std::string& reason)
{
    return ReadRow(SplitAt(line, ','), record, reason);
}

std::string ExpectedCsvHeader()
{
    std::string header = "Ngay";
    for (const TPrizeInfo& p : kPrizes) {
        header += ',';
        header += p.Column;
    }
    return header;
}

namespace {

// The file's lines without their ends, the header checked. Throws std::runtime_error naming line 1 for an empty
// file or another header, and the line where the file passes kMaxCsvFileBytes.
std::vector<std::string> ReadCsvLines(std::istream& in)
{
    std::vector<std::string> lines;
    std::uint64_t consumed = 0;
    for (std::string line; ReadBoundedLine(in, line, consumed);) {
        if (consumed > kMaxCsvFileBytes) {
            throw std::runtime_error("line " + std::to_string(lines.size() + 1) + ": the file is larger than " +
                                     std::to_string(kMaxCsvFileBytes / (1024 * 1024)) + " MB");
        }
        StripLineEnd(line);
        lines.push_back(std::move(line));
    }
    if (lines.empty()) {
        throw std::runtime_error("line 1: the file is empty; expected the header " + ExpectedCsvHeader());
    }
    std::string header = lines[0];
    if (header.rfind("\xEF\xBB\xBF", 0) == 0) {
        header.erase(0, 3);
    }
    if (header != ExpectedCsvHeader()) {
        throw std::runtime_error("line 1: unexpected header \"" + header + "\"; expected " + ExpectedCsvHeader());
    }
    return lines;
}

// The records of the rows after the header that may be written, in file order, each day once; every other row is
// in the report's refusals with its line and why (sorted by line), and the rows are counted.
std::vector<TKQXSRecord> GoodRecords(const std::vector<std::string>& lines, TDateValue today, TImportReport& report)
{
    std::vector<TKQXSRecord> good;
    std::vector<int> goodLines;               // the line of each good record
    std::map<std::string, std::size_t> byDay; // Ngay -> index in good
    std::set<std::size_t> conflicting;        // indexes in good refused for a day given twice differently
    good.reserve(lines.size());
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (TrimControl(lines[i]).empty()) {
            continue;
        }
        ++report.RowsRead;
        TKQXSRecord record;
        std::string reason;
        if (lines[i].size() > kMaxCsvLineBytes) {
            report.Refused.push_back(
                {static_cast<int>(i) + 1, "the line is longer than " + std::to_string(kMaxCsvLineBytes) + " bytes"});
        } else if (ReadCsvRow(lines[i], record, reason)) {
            const int line = static_cast<int>(i) + 1;
            if (record.NgayDate > today) {
                report.Refused.push_back(
                    {line, "Ngay " + record.Ngay + " is after today (" + DateToNgayText(today) + ")"});
                continue;
            }
            const auto [at, added] = byDay.emplace(record.Ngay, good.size());
            if (!added) {
                const TKQXSRecord& earlier = good[at->second];
                const int earlierLine = goodLines[at->second];
                const bool same = std::all_of(kPrizes.begin(), kPrizes.end(),
                                              [&](const TPrizeInfo& p) { return earlier.*p.Field == record.*p.Field; });
                if (!same) {
                    // Which of the two is right cannot be told from the file: neither is imported.
                    report.Refused.push_back({line, "Ngay " + record.Ngay + " is also on line " +
                                                        std::to_string(earlierLine) + " with other numbers"});
                    if (conflicting.insert(at->second).second) {
                        report.Refused.push_back({earlierLine, "Ngay " + record.Ngay + " is also on line " +
                                                                   std::to_string(line) + " with other numbers"});
                    }
                }
                continue; // the same day with the same numbers is written once
            }
            good.push_back(std::move(record));
            goodLines.push_back(line);
        } else {
            report.Refused.push_back({static_cast<int>(i) + 1, reason});
        }
    }

    if (!conflicting.empty()) {
        std::vector<TKQXSRecord> kept;
        for (std::size_t k = 0; k < good.size(); ++k) {
            if (conflicting.count(k) == 0) {
                kept.push_back(std::move(good[k]));
            }
        }
        good = std::move(kept);
    }
    std::sort(report.Refused.begin(), report.Refused.end(),
              [](const TRefusedRow& a, const TRefusedRow& b) { return a.Line < b.Line; });
    return good;
}

} // namespace

TImportReport ImportCsv(TDBConnection& connection, std::istream& in, const TImportProgress& progress,
                        TDateValue latestDay)
{
    const std::vector<std::string> lines = ReadCsvLines(in);
    const TDateValue today = latestDay != 0 ? latestDay : VietnamToday();
    TImportReport report;
    const std::vector<TKQXSRecord> good = GoodRecords(lines, today, report);

    connection.Use([&](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        TDayWriter writer(db);
        int done = 0;
        for (const TKQXSRecord& record : good) {
            writer.Write(record);
            ++report.Imported;
            if (progress && (++done % 256 == 0 || done == static_cast<int>(good.size()))) {
                progress(done, static_cast<int>(good.size()));
            }
        }
        transaction.commit();
    });
    return report;
}

} // namespace morvanel

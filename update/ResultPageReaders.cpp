/*
 * Turns a page into a checked record of one day, and converts between records and prize groups.
 * ParseResultPage hands the page to its source's reader. A reader's dated tables go to
 * ReadDayFromBlocks, which picks the asked day's table, refuses copies that disagree and checks
 * the groups with CheckPrizeGroups before RecordFromGroups lays them into the record's prize
 * fields. GroupsOfRecord goes the other way, so IsCompleteRecord applies the same check to a
 * stored record.
 */
#include "update/ResultPageReaders.h"

#include "update/HtmlScan.h"
#include "update/KQXSParser.h"
#include "update/PageReaderParts.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

namespace morvanel {

namespace page {

TPageReadResult Failure(std::string AReason)
{
    TPageReadResult result;
    result.Reason = std::move(AReason);
    return result;
}

TPageReadResult ReadDayFromBlocks(const std::vector<TBlock>& ABlocks, TDateValue ADate, std::string_view AWhat,
                                  const std::function<TPrizeGroups(const TBlock&)>& AGroupsOf)
{
    if (ABlocks.empty()) {
        return Failure(fmt::format("no {} on the page", AWhat));
    }
    std::vector<const TBlock*> ofDay;
    std::vector<std::string> dates;
    for (const TBlock& block : ABlocks) {
        if (block.Date == ADate) {
            ofDay.push_back(&block);
        } else if (block.Date != 0) {
            const std::string shown = ShowDate(block.Date);
            if (std::find(dates.begin(), dates.end(), shown) == dates.end()) {
                dates.push_back(shown);
            }
        }
    }
    if (ofDay.empty()) {
        if (dates.empty()) {
            return Failure(fmt::format("no date before the {} on the page, asked {}", AWhat, ShowDate(ADate)));
        }
        // With tables of two other days the reason reads "dates on page A, B, asked C"; with one,
        // "date on page A, asked C".
        return Failure(fmt::format("date{} on page {}, asked {}", dates.size() > 1 ? "s" : "", fmt::join(dates, ", "),
                                   ShowDate(ADate)));
    }
    // Every table of the asked day is read. Identical copies are accepted, and the first stands
    // for them all.
    const TPrizeGroups groups = AGroupsOf(*ofDay.front());
    // Which of two tables of one day is the real one cannot be told from the page: it gives no result.
    for (std::size_t k = 1; k < ofDay.size(); ++k) {
        if (AGroupsOf(*ofDay[k]) != groups) {
            return Failure(fmt::format("two different result tables for {} on the page", ShowDate(ADate)));
        }
    }
    TPageReadResult result;
    result.Reason = CheckPrizeGroups(groups);
    // Ok and Record are set only when the check gives no reason.
    if (result.Reason.empty()) {
        result.Ok = true;
        result.Record = RecordFromGroups(groups, ADate);
    }
    return result;
}

} // namespace page

std::string_view GroupName(int AGroup)
{
    static constexpr std::array<std::string_view, kPrizeGroupCount> kNames = {"GDB", "G1", "G2", "G3",
                                                                              "G4",  "G5", "G6", "G7"};
    // at() throws std::out_of_range for a group outside the table.
    return kNames.at(static_cast<std::size_t>(AGroup));
}

std::string CheckPrizeGroups(const TPrizeGroups& AGroups)
{
    bool allZero = true;
    for (std::size_t g = 0; g < AGroups.size(); ++g) {
        const auto& numbers = AGroups[g];
        const int expected = kPrizeGroupCounts[g];
        // Groups are checked in order, GDB first, and within a group the count comes before its
        // numbers, so the reason names the first fault met.
        if (static_cast<int>(numbers.size()) != expected) {
            return fmt::format("{} has {} number{}, expected {}", GroupName(static_cast<int>(g)), numbers.size(),
                               numbers.size() == 1 ? "" : "s", expected);
        }
        for (std::size_t k = 0; k < numbers.size(); ++k) {
            const std::string& n = numbers[k];
            const auto width = static_cast<std::size_t>(kPrizeGroupWidths[g]);
            if (n.empty() || !std::all_of(n.begin(), n.end(), page::IsAsciiDigit)) {
                return fmt::format("{} number {} \"{}\" is not a number", GroupName(static_cast<int>(g)), k + 1, n);
            }
            if (n.size() != width) {
                return fmt::format("{} number {} \"{}\" has {} digits, expected {}", GroupName(static_cast<int>(g)),
                                   k + 1, n, n.size(), width);
            }
            allZero = allZero && n.find_first_not_of('0') == std::string::npos;
        }
    }
    // Reached only when every group is full and well formed, so a day whose every number is all
    // zeros is refused last.
    if (allZero) {
        return "every prize is zero (no draw that day)";
    }
    return {};
}

TKQXSRecord RecordFromGroups(const TPrizeGroups& AGroups, TDateValue ADate)
{
    TKQXSRecord record;
    record.NgayDate = ADate;
    record.Ngay = DateToNgayText(ADate);
    record.Thu = DateToThuCode(ADate);
    // The numbers are taken in group order, GDB first; the k-th goes to the k-th entry of kPrizes,
    // and any beyond kPrizes' size are dropped.
    std::size_t k = 0;
    for (const auto& numbers : AGroups) {
        for (const std::string& n : numbers) {
            if (k < kPrizes.size()) {
                record.*kPrizes[k++].Field = n;
            }
        }
    }
    return record;
}

TPrizeGroups GroupsOfRecord(const TKQXSRecord& ARecord)
{
    TPrizeGroups groups;
    for (const TPrizeInfo& prize : kPrizes) {
        const std::string& text = ARecord.*prize.Field;
        // An empty field is left out, so a record missing a prize gives a short group, which
        // CheckPrizeGroups then refuses by its count.
        if (!text.empty()) {
            groups[static_cast<std::size_t>(PrizeGroupOf(prize))].push_back(text);
        }
    }
    return groups;
}

bool IsCompleteRecord(const TKQXSRecord& ARecord)
{
    return CheckPrizeGroups(GroupsOfRecord(ARecord)).empty();
}

TPageReadResult ParseResultPage(int ASource, std::string_view APage, TDateValue ADate)
{
    // A std::exception from a reader becomes a failure carrying its message, so the caller gets a
    // reason and not a throw.
    try {
        switch (ASource) {
        case 1:
            return TKQXSParser::ParseHTML(APage, ADate);
        case 2:
            return page::ReadSource2(APage, ADate);
        case 3:
            return page::ReadSource3(APage, ADate);
        default:
            return page::Failure(fmt::format("no reader for source {}", ASource));
        }
    } catch (const std::exception& e) {
        return page::Failure(std::string("page could not be read: ") + e.what());
    }
}

} // namespace morvanel

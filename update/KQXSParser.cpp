#include "update/KQXSParser.h"

#include "update/DebugChannel.h"
#include "data/TextFormat.h"

#include <fmt/printf.h>

#include <algorithm>

namespace morvanel {

namespace {

constexpr std::string_view kStartMarker = "<td class=\"giaidb\">";
constexpr std::string_view kEndMarker = "</table></tr></table>";
constexpr std::string_view kSeparator = "</div>";

} // namespace

TKQXSParser::TKQXSParser() = default;

TKQXSParser::~TKQXSParser()
{
    Log("TKQXSParser destroying...");
    Log("TKQXSParser destroyed");
}

void TKQXSParser::Log(const std::string& AMessage)
{
    DebugLog("TKQXSParser", AMessage);
}

std::string TKQXSParser::CleanNumberText(std::string_view ASegment)
{
    if (ASegment.empty()) {
        return {};
    }
    const std::size_t gt = ASegment.rfind('>');
    std::string text(gt == std::string_view::npos ? ASegment : ASegment.substr(gt + 1));
    std::replace(text.begin(), text.end(), '+', ' ');
    return std::string(TrimControl(text));
}

bool TKQXSParser::IsValidPrize(const std::string& AText, std::size_t ADigits)
{
    return !AText.empty() && AText.size() == ADigits && IsDigitText(AText);
}

std::array<std::string, kPrizeCount> TKQXSParser::ExtractNumbers(std::string_view AHTML)
{
    std::array<std::string, kPrizeCount> slots;
    try {
        const std::size_t start = AHTML.find(kStartMarker);
        if (start == std::string_view::npos) {
            Log("Error: Start marker not found in HTML");
            return slots;
        }
        std::size_t end = AHTML.find(kEndMarker, start);
        if (end == std::string_view::npos) {
            Log("Warning: End marker not found, using rest of HTML");
            end = AHTML.size();
        }
        const std::string_view section = AHTML.substr(start, end - start);
        Log(fmt::sprintf("Extracted HTML section: %d characters", section.size()));

        // Count every segment (a section with m separators has m + 1), but only the first 27 are looked at.
        std::array<std::string_view, kPrizeCount> segments;
        std::size_t segmentCount = 0;
        std::size_t pos = 0;
        while (true) {
            const std::size_t sep = section.find(kSeparator, pos);
            const std::string_view piece =
                section.substr(pos, sep == std::string_view::npos ? std::string_view::npos : sep - pos);
            if (segmentCount < segments.size()) {
                segments[segmentCount] = piece;
            }
            ++segmentCount;
            if (sep == std::string_view::npos) {
                break;
            }
            pos = sep + kSeparator.size();
        }
        Log(fmt::sprintf("Found %d HTML segments", segmentCount));

        const std::size_t used = std::min<std::size_t>(segmentCount, kPrizeCount);
        for (std::size_t k = 0; k < used; ++k) {
            const std::string candidate = CleanNumberText(segments[k]);
            if (IsDigitText(candidate)) {
                slots[k] = candidate;
                Log(fmt::sprintf("Prize %d: %s", k + 1, candidate));
            } else {
                Log(fmt::sprintf("Warning: Prize %d extraction failed: \"%s\"", k + 1, candidate));
            }
        }
    } catch (const std::exception& e) {
        Log(std::string("Error in ExtractNumbers: ") + e.what());
        throw;
    }
    return slots;
}

TKQXSRecord TKQXSParser::ParseHTML(std::string_view AHTML, TDateValue ADate)
{
    TMutexLock guard(FCriticalSection);
    Log("Parsing HTML for date: " + FormatShortDate(ADate));
    TKQXSRecord record;
    record.NgayDate = ADate;
    record.Ngay = DateToNgayText(ADate);
    record.Thu = DateToThuCode(ADate);
    const auto slots = ExtractNumbers(AHTML);
    for (std::size_t k = 0; k < kPrizes.size(); ++k) {
        record.*kPrizes[k].Field = slots[k];
    }
    if (!ValidateRecord(record)) {
        Log("Warning: Parsed record failed validation");
    }
    Log("HTML parsing completed successfully");
    return record;
}

bool TKQXSParser::ValidateRecord(const TKQXSRecord& ARecord)
{
    try {
        if (ARecord.Ngay.empty() || ARecord.Thu.empty()) {
            Log("Validation failed: Missing date or weekday");
            return false;
        }
        // The first prize of each group that the check looks at, in the order of the checks.
        static const std::pair<const char*, std::string TKQXSRecord::*> kChecked[] = {
            {"GDB", &TKQXSRecord::GDB},   {"G1_1", &TKQXSRecord::G1_1}, {"G4_1", &TKQXSRecord::G4_1},
            {"G6_1", &TKQXSRecord::G6_1}, {"G7_1", &TKQXSRecord::G7_1},
        };
        for (const auto& checked : kChecked) {
            // Plain names, not a structured binding: lambdas may capture those only from clang 16 on.
            const char* name = checked.first;
            std::string TKQXSRecord::*field = checked.second;
            const auto prize =
                std::find_if(kPrizes.begin(), kPrizes.end(), [f = field](const TPrizeInfo& p) { return p.Field == f; });
            const std::string& value = ARecord.*field;
            if (!IsValidPrize(value, static_cast<std::size_t>(prize->DigitCount))) {
                Log(std::string("Validation failed: ") + name + " format incorrect: " + value);
                return false;
            }
        }
        Log("Record validation successful");
        return true;
    } catch (const std::exception& e) {
        Log(std::string("Validation error: ") + e.what());
        return false;
    }
}

} // namespace morvanel

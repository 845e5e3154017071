#include "update/ResultPageReaders.h"

#include <fmt/format.h>

#include <algorithm>

namespace morvanel {

namespace {

constexpr std::array<int, 8> kGroupCounts = {1, 1, 2, 6, 4, 6, 3, 4};
constexpr std::array<int, 8> kGroupWidths = {5, 5, 5, 5, 4, 4, 3, 2};

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// Blanks, control characters and no-break spaces (U+00A0 in UTF-8) off both ends.
std::string_view TrimText(std::string_view text)
{
    while (true) {
        if (!text.empty() && IsBlank(text.front())) {
            text.remove_prefix(1);
        } else if (text.size() >= 2 && text.substr(0, 2) == "\xC2\xA0") {
            text.remove_prefix(2);
        } else {
            break;
        }
    }
    while (true) {
        if (!text.empty() && IsBlank(text.back())) {
            text.remove_suffix(1);
        } else if (text.size() >= 2 && text.substr(text.size() - 2) == "\xC2\xA0") {
            text.remove_suffix(2);
        } else {
            break;
        }
    }
    return text;
}

// ---- A minimal tag scanner: enough to walk the tables of a result page, not a document tree. ----

struct TTag
{
    std::size_t Begin = 0; // the '<'
    std::size_t End = 0;   // one past the '>'
    std::string_view Name; // as written
    std::string_view Attributes;
    bool Closing = false;
};

// The next tag at or after APos. Comments are skipped, and so is the content of script and style elements (it
// may hold markup-like text). False when no tag is left.
bool NextTag(std::string_view APage, std::size_t& APos, TTag& ATag)
{
    while (true) {
        const std::size_t lt = APage.find('<', APos);
        if (lt == std::string_view::npos || lt + 1 >= APage.size()) {
            APos = APage.size();
            return false;
        }
        if (APage.compare(lt, 4, "<!--") == 0) {
            const std::size_t close = APage.find("-->", lt + 4);
            APos = close == std::string_view::npos ? APage.size() : close + 3;
            continue;
        }
        std::size_t p = lt + 1;
        const bool closing = APage[p] == '/';
        if (closing) {
            ++p;
        }
        if (p >= APage.size() || !std::isalpha(static_cast<unsigned char>(APage[p]))) {
            APos = lt + 1;
            continue;
        }
        const std::size_t nameBegin = p;
        while (p < APage.size() && !IsBlank(APage[p]) && APage[p] != '>' && APage[p] != '/') {
            ++p;
        }
        const std::size_t nameEnd = p;
        // The attributes run to the first '>' outside quotes.
        char quote = 0;
        while (p < APage.size() && (quote != 0 || APage[p] != '>')) {
            if (quote != 0) {
                if (APage[p] == quote) {
                    quote = 0;
                }
            } else if ((APage[p] == '"' || APage[p] == '\'') && p > 0 && APage[p - 1] == '=') {
                quote = APage[p];
            }
            ++p;
        }
        ATag.Begin = lt;
        ATag.End = p < APage.size() ? p + 1 : APage.size();
        ATag.Name = APage.substr(nameBegin, nameEnd - nameBegin);
        ATag.Attributes = APage.substr(nameEnd, (p < APage.size() ? p : APage.size()) - nameEnd);
        ATag.Closing = closing;
        APos = ATag.End;
        if (!closing && (EqualsNoCase(ATag.Name, "script") || EqualsNoCase(ATag.Name, "style"))) {
            const std::string close = "</" + std::string(ATag.Name);
            std::size_t q = ATag.End;
            while (q < APage.size()) {
                const std::size_t at = APage.find("</", q);
                if (at == std::string_view::npos) {
                    q = APage.size();
                    break;
                }
                if (EqualsNoCase(APage.substr(at, close.size()), close)) {
                    q = at;
                    break;
                }
                q = at + 2;
            }
            APos = q;
        }
        return true;
    }
}

// The value of an attribute (quoted or not); empty, with *AFound false, when the tag has no such attribute.
std::string_view Attribute(std::string_view AAttributes, std::string_view AName, bool* AFound = nullptr)
{
    std::size_t p = 0;
    const std::size_t n = AAttributes.size();
    while (p < n) {
        while (p < n && (IsBlank(AAttributes[p]) || AAttributes[p] == '/')) {
            ++p;
        }
        const std::size_t nameBegin = p;
        while (p < n && !IsBlank(AAttributes[p]) && AAttributes[p] != '=' && AAttributes[p] != '/') {
            ++p;
        }
        const std::string_view name = AAttributes.substr(nameBegin, p - nameBegin);
        while (p < n && IsBlank(AAttributes[p])) {
            ++p;
        }
        std::string_view value;
        if (p < n && AAttributes[p] == '=') {
            ++p;
            while (p < n && IsBlank(AAttributes[p])) {
                ++p;
            }
            if (p < n && (AAttributes[p] == '"' || AAttributes[p] == '\'')) {
                const char quote = AAttributes[p++];
                const std::size_t close = AAttributes.find(quote, p);
                const std::size_t end = close == std::string_view::npos ? n : close;
                value = AAttributes.substr(p, end - p);
                p = end == n ? n : end + 1;
            } else {
                const std::size_t begin = p;
                while (p < n && !IsBlank(AAttributes[p])) {
                    ++p;
                }
                value = AAttributes.substr(begin, p - begin);
            }
        }
        if (!name.empty() && EqualsNoCase(name, AName)) {
            if (AFound) {
                *AFound = true;
            }
            return value;
        }
        if (name.empty() && p < n) {
            ++p;
        }
    }
    if (AFound) {
        *AFound = false;
    }
    return {};
}

bool HasClass(std::string_view AAttributes, std::string_view AClass)
{
    std::string_view classes = Attribute(AAttributes, "class");
    while (!classes.empty()) {
        while (!classes.empty() && IsBlank(classes.front())) {
            classes.remove_prefix(1);
        }
        std::size_t end = 0;
        while (end < classes.size() && !IsBlank(classes[end])) {
            ++end;
        }
        if (classes.substr(0, end) == AClass) {
            return true;
        }
        classes.remove_prefix(end);
    }
    return false;
}

// ---- Dates on a page ----

// Reads 1 or 2 digits (AMax of them) at APos; advances past them. False when there is no digit.
bool ReadNumber(std::string_view AText, std::size_t& APos, std::size_t AMin, std::size_t AMax, int& AValue)
{
    std::size_t p = APos;
    int value = 0;
    while (p < AText.size() && p - APos < AMax && IsAsciiDigit(AText[p])) {
        value = value * 10 + (AText[p] - '0');
        ++p;
    }
    if (p - APos < AMin || (p < AText.size() && IsAsciiDigit(AText[p]))) {
        return false;
    }
    APos = p;
    AValue = value;
    return true;
}

// "D<sep>M<sep>YYYY" at APos, day and month of AMinDigits to 2 digits (2: exactly two), not preceded by a digit.
bool ReadDate(std::string_view AText, std::size_t APos, char ASep, std::size_t AMinDigits, TDateValue& ADate)
{
    if (APos > 0 && IsAsciiDigit(AText[APos - 1])) {
        return false;
    }
    int d = 0;
    int m = 0;
    int y = 0;
    std::size_t p = APos;
    if (!ReadNumber(AText, p, AMinDigits, 2, d) || p >= AText.size() || AText[p] != ASep) {
        return false;
    }
    ++p;
    if (!ReadNumber(AText, p, AMinDigits, 2, m) || p >= AText.size() || AText[p] != ASep) {
        return false;
    }
    ++p;
    return ReadNumber(AText, p, 4, 4, y) && TryEncodeDate(y, m, d, ADate);
}

// The last date that ARegion names in one of the forms of a source, or 0.
TDateValue LastDateIn(int ASource, std::string_view ARegion)
{
    TDateValue last = 0;
    TDateValue date = 0;
    auto afterEach = [&](std::string_view prefix, char sep, std::size_t minDigits) {
        TDateValue found = 0;
        std::size_t foundAt = 0;
        for (std::size_t at = ARegion.find(prefix); at != std::string_view::npos; at = ARegion.find(prefix, at + 1)) {
            if (ReadDate(ARegion, at + prefix.size(), sep, minDigits, date)) {
                found = date;
                foundAt = at + 1;
            }
        }
        return std::make_pair(found, foundAt);
    };
    std::size_t lastAt = 0;
    auto consider = [&](std::pair<TDateValue, std::size_t> candidate) {
        if (candidate.first != 0 && candidate.second >= lastAt) {
            last = candidate.first;
            lastAt = candidate.second;
        }
    };
    if (ASource == 1) {
        consider(afterEach("/ket-qua-xo-so/", '-', 2));
        // A date written as text: "01/10/2005".
        for (std::size_t at = ARegion.find('/'); at != std::string_view::npos; at = ARegion.find('/', at + 1)) {
            if (at >= 2 && ReadDate(ARegion, at - 2, '/', 2, date)) {
                consider({date, at - 1});
                at += 8;
            }
        }
    } else if (ASource == 2) {
        consider(afterEach("/xsmb-", '-', 2));
        // id kqngay_DDMMYYYY_kq
        for (std::size_t at = ARegion.find("kqngay_"); at != std::string_view::npos;
             at = ARegion.find("kqngay_", at + 1)) {
            const std::string_view rest = ARegion.substr(at + 7);
            if (rest.size() >= 11 && rest.substr(8, 3) == "_kq" &&
                std::all_of(rest.begin(), rest.begin() + 8, IsAsciiDigit)) {
                const auto num = [&](std::size_t from, std::size_t len) {
                    int v = 0;
                    for (std::size_t i = from; i < from + len; ++i) {
                        v = v * 10 + (rest[i] - '0');
                    }
                    return v;
                };
                if (TryEncodeDate(num(4, 4), num(2, 2), num(0, 2), date)) {
                    consider({date, at + 1});
                }
            }
        }
    } else {
        consider(afterEach("/xsmb/ngay-", '-', 1));
        for (std::size_t at = ARegion.find('/'); at != std::string_view::npos; at = ARegion.find('/', at + 1)) {
            const std::size_t from = at >= 2 && IsAsciiDigit(ARegion[at - 2]) ? at - 2 : at - (at >= 1 ? 1 : 0);
            if (at >= 1 && ReadDate(ARegion, from, '/', 1, date)) {
                consider({date, from + 1});
            }
        }
    }
    return last;
}

std::string ShowDate(TDateValue ADate)
{
    const TYmd d = DecodeDate(ADate);
    return fmt::format("{:02}/{:02}/{:04}", d.Day, d.Month, d.Year);
}

// ---- Blocks: one day's result table each, with the date its heading gives ----

struct TBlock
{
    std::size_t Begin = 0; // where reading starts
    std::size_t End = 0;   // one past the block's last character
    TDateValue Date = 0;   // 0: no date before it
};

// The block of ADate, or the reason there is none.
const TBlock* PickBlock(const std::vector<TBlock>& ABlocks, TDateValue ADate, std::string_view AWhat,
                        std::string& AReason)
{
    if (ABlocks.empty()) {
        AReason = fmt::format("no {} on the page", AWhat);
        return nullptr;
    }
    std::vector<std::string> dates;
    for (const TBlock& block : ABlocks) {
        if (block.Date == ADate) {
            return &block;
        }
        if (block.Date != 0) {
            const std::string shown = ShowDate(block.Date);
            if (std::find(dates.begin(), dates.end(), shown) == dates.end()) {
                dates.push_back(shown);
            }
        }
    }
    if (dates.empty()) {
        AReason = fmt::format("no date before the {} on the page, asked {}", AWhat, ShowDate(ADate));
    } else {
        AReason = fmt::format("date{} on page {}, asked {}", dates.size() > 1 ? "s" : "", fmt::join(dates, ", "),
                              ShowDate(ADate));
    }
    return nullptr;
}

// Text between tags, entities decoded, "+" read as a blank (some pages mark numbers with it), trimmed.
std::string CleanText(std::string_view ARaw)
{
    std::string text = DecodeHtmlEntities(ARaw);
    std::replace(text.begin(), text.end(), '+', ' ');
    return std::string(TrimText(text));
}

TPageReadResult Finish(TPrizeGroups& AGroups, TDateValue ADate)
{
    TPageReadResult result;
    result.Reason = CheckPrizeGroups(AGroups);
    if (result.Reason.empty()) {
        result.Ok = true;
        result.Record = RecordFromGroups(AGroups, ADate);
    }
    return result;
}

TPageReadResult Failure(std::string AReason)
{
    TPageReadResult result;
    result.Reason = std::move(AReason);
    return result;
}

// ---- Source 1: the special prize's cell, then the numbers that close the first 27 </div> after it ----

TPageReadResult ReadSource1(std::string_view APage, TDateValue ADate)
{
    std::vector<TBlock> blocks;
    std::size_t pos = 0;
    std::size_t regionBegin = 0;
    TTag tag;
    while (NextTag(APage, pos, tag)) {
        if (!tag.Closing && EqualsNoCase(tag.Name, "td") && HasClass(tag.Attributes, "giaidb")) {
            TBlock block;
            block.Begin = tag.Begin;
            block.Date = LastDateIn(1, APage.substr(regionBegin, tag.Begin - regionBegin));
            const std::size_t tableEnd = APage.find("</table", tag.End);
            block.End = tableEnd == std::string_view::npos ? APage.size() : tableEnd;
            blocks.push_back(block);
            regionBegin = block.End;
            pos = std::max(pos, block.End);
        }
    }
    std::string reason;
    const TBlock* block = PickBlock(blocks, ADate, "special prize cell", reason);
    if (!block) {
        return Failure(reason);
    }

    const std::string_view section = APage.substr(0, block->End);
    std::array<std::string, kPrizeCount> slots;
    std::size_t filled = 0;
    std::size_t textStart = block->Begin;
    pos = block->Begin;
    while (filled < slots.size() && NextTag(section, pos, tag)) {
        if (!tag.Closing && EqualsNoCase(tag.Name, "div") &&
            Attribute(tag.Attributes, "class").find("loaive") != std::string_view::npos) {
            // A ticket-code box: its divs hold no prize; skip to its own end.
            int depth = 1;
            while (depth > 0 && NextTag(section, pos, tag)) {
                if (EqualsNoCase(tag.Name, "div")) {
                    depth += tag.Closing ? -1 : 1;
                }
            }
        } else if (tag.Closing && EqualsNoCase(tag.Name, "div")) {
            slots[filled++] = CleanText(section.substr(textStart, tag.Begin - textStart));
        }
        textStart = tag.End;
    }
    if (filled < slots.size() && block->End == APage.size() && textStart < section.size()) {
        // A page cut off inside the table: the text after the last tag still ends in a number.
        const std::string tail = CleanText(section.substr(textStart));
        if (!tail.empty()) {
            slots[filled++] = tail;
        }
    }
    TPrizeGroups groups;
    int group = 0;
    int inGroup = 0;
    for (const std::string& slot : slots) {
        if (!slot.empty()) {
            groups[static_cast<std::size_t>(group)].push_back(slot);
        }
        if (++inGroup == kGroupCounts[static_cast<std::size_t>(group)]) {
            ++group;
            inGroup = 0;
        }
    }
    return Finish(groups, ADate);
}

// The page's tables of the class, each dated by the last date between the table before it and itself. A table
// whose text lacks AMustHold (when given) is passed over, though it still ends the stretch the next date is read from.
std::vector<TBlock> DatedTables(std::string_view APage, int ASource, std::string_view AClass,
                                std::string_view AMustHold = {})
{
    std::vector<TBlock> blocks;
    std::size_t pos = 0;
    std::size_t regionBegin = 0;
    TTag tag;
    while (NextTag(APage, pos, tag)) {
        if (tag.Closing || !EqualsNoCase(tag.Name, "table") || !HasClass(tag.Attributes, AClass)) {
            continue;
        }
        const std::size_t tableEnd = APage.find("</table", tag.End);
        TBlock block;
        block.Begin = tag.Begin;
        block.End = tableEnd == std::string_view::npos ? APage.size() : tableEnd;
        const std::string_view body = APage.substr(block.Begin, block.End - block.Begin);
        if (AMustHold.empty() || body.find(AMustHold) != std::string_view::npos) {
            block.Date = LastDateIn(ASource, APage.substr(regionBegin, block.Begin - regionBegin));
            blocks.push_back(block);
        }
        regionBegin = block.End;
        pos = std::max(pos, block.End);
    }
    return blocks;
}

// ---- Source 2: the northern table, prizes found by their element ids ----

// The group of an id "mb_prize_DB_itemN", "mb_prizeDB_itemN" or "mb_prize_K_itemN", or -1.
int GroupOfPrizeId(std::string_view AId)
{
    constexpr std::string_view prefix = "mb_prize";
    if (AId.substr(0, prefix.size()) != prefix) {
        return -1;
    }
    std::string_view rest = AId.substr(prefix.size());
    if (!rest.empty() && rest.front() == '_') {
        rest.remove_prefix(1);
    }
    int group = -1;
    if (rest.substr(0, 2) == "DB") {
        group = 0;
        rest.remove_prefix(2);
    } else if (!rest.empty() && rest.front() >= '1' && rest.front() <= '7') {
        group = rest.front() - '0';
        rest.remove_prefix(1);
    } else {
        return -1;
    }
    if (rest.substr(0, 5) != "_item" || rest.size() == 5 || !std::all_of(rest.begin() + 5, rest.end(), IsAsciiDigit)) {
        return -1;
    }
    return group;
}

TPageReadResult ReadSource2(std::string_view APage, TDateValue ADate)
{
    // Only the northern tables carry the mb_ prize ids; the other regions' tables are passed over.
    const std::vector<TBlock> blocks = DatedTables(APage, 2, "table-result", "mb_prize");
    std::size_t pos = 0;
    TTag tag;
    std::string reason;
    const TBlock* block = PickBlock(blocks, ADate, "northern result table", reason);
    if (!block) {
        return Failure(reason);
    }
    TPrizeGroups groups;
    const std::string_view section = APage.substr(0, block->End);
    pos = block->Begin;
    while (NextTag(section, pos, tag)) {
        if (tag.Closing) {
            continue;
        }
        const int group = GroupOfPrizeId(Attribute(tag.Attributes, "id"));
        if (group >= 0) {
            const std::size_t lt = section.find('<', tag.End);
            const std::size_t end = lt == std::string_view::npos ? section.size() : lt;
            groups[static_cast<std::size_t>(group)].push_back(CleanText(section.substr(tag.End, end - tag.End)));
        }
    }
    return Finish(groups, ADate);
}

// ---- Source 3: table.result blocks, rows named by their first cell ----

int GroupOfRowName(std::string_view AName)
{
    if (AName == "ĐB" || AName == "DB" || AName == "GĐB" || AName == "GDB") {
        return 0;
    }
    if (AName.size() == 2 && (AName[0] == 'G' || AName[0] == 'g') && AName[1] >= '1' && AName[1] <= '7') {
        return AName[1] - '0';
    }
    return -1;
}

std::vector<std::string> SplitNumbers(std::string_view AText)
{
    std::vector<std::string> out;
    std::size_t p = 0;
    while (p < AText.size()) {
        while (p < AText.size() && (IsBlank(AText[p]) || AText[p] == ',')) {
            ++p;
        }
        const std::size_t begin = p;
        while (p < AText.size() && !IsBlank(AText[p]) && AText[p] != ',') {
            ++p;
        }
        if (p > begin) {
            out.emplace_back(AText.substr(begin, p - begin));
        }
    }
    return out;
}

TPageReadResult ReadSource3(std::string_view APage, TDateValue ADate)
{
    const std::vector<TBlock> blocks = DatedTables(APage, 3, "result");
    std::size_t pos = 0;
    TTag tag;
    std::string reason;
    const TBlock* block = PickBlock(blocks, ADate, "result table", reason);
    if (!block) {
        return Failure(reason);
    }

    struct TCell
    {
        bool Header = false;
        std::string Text;
    };
    std::vector<std::vector<TCell>> rows;
    TCell* cell = nullptr;
    const std::string_view section = APage.substr(0, block->End);
    pos = block->Begin;
    std::size_t textStart = pos;
    auto addText = [&](std::size_t end) {
        if (cell && end > textStart) {
            cell->Text += DecodeHtmlEntities(section.substr(textStart, end - textStart));
        }
    };
    while (NextTag(section, pos, tag)) {
        addText(tag.Begin);
        textStart = tag.End;
        if (EqualsNoCase(tag.Name, "tr")) {
            cell = nullptr;
            if (!tag.Closing) {
                rows.emplace_back();
            }
        } else if (EqualsNoCase(tag.Name, "td") || EqualsNoCase(tag.Name, "th")) {
            cell = nullptr;
            if (!tag.Closing && !rows.empty()) {
                rows.back().push_back({EqualsNoCase(tag.Name, "th"), {}});
                cell = &rows.back().back();
            }
        } else if (EqualsNoCase(tag.Name, "br") && cell) {
            cell->Text += ' ';
        }
    }
    addText(section.size());

    TPrizeGroups groups;
    for (const auto& row : rows) {
        if (row.size() < 2 || row[0].Header) {
            continue;
        }
        const int group = GroupOfRowName(TrimText(row[0].Text));
        if (group >= 0) {
            for (std::string& number : SplitNumbers(row[1].Text)) {
                groups[static_cast<std::size_t>(group)].push_back(std::string(TrimText(number)));
            }
        }
    }
    return Finish(groups, ADate);
}

void AppendUtf8(std::string& AOut, unsigned long ACode)
{
    if (ACode < 0x80) {
        AOut += static_cast<char>(ACode);
    } else if (ACode < 0x800) {
        AOut += static_cast<char>(0xC0 | (ACode >> 6));
        AOut += static_cast<char>(0x80 | (ACode & 0x3F));
    } else if (ACode < 0x10000) {
        AOut += static_cast<char>(0xE0 | (ACode >> 12));
        AOut += static_cast<char>(0x80 | ((ACode >> 6) & 0x3F));
        AOut += static_cast<char>(0x80 | (ACode & 0x3F));
    } else {
        AOut += static_cast<char>(0xF0 | (ACode >> 18));
        AOut += static_cast<char>(0x80 | ((ACode >> 12) & 0x3F));
        AOut += static_cast<char>(0x80 | ((ACode >> 6) & 0x3F));
        AOut += static_cast<char>(0x80 | (ACode & 0x3F));
    }
}

} // namespace

std::string DecodeHtmlEntities(std::string_view AText)
{
    std::string out;
    out.reserve(AText.size());
    std::size_t p = 0;
    while (p < AText.size()) {
        const std::size_t amp = AText.find('&', p);
        if (amp == std::string_view::npos) {
            out.append(AText.substr(p));
            break;
        }
        out.append(AText.substr(p, amp - p));
        const std::size_t semi = AText.find(';', amp + 1);
        if (semi == std::string_view::npos || semi - amp > 10) {
            out += '&';
            p = amp + 1;
            continue;
        }
        const std::string_view name = AText.substr(amp + 1, semi - amp - 1);
        static const std::pair<std::string_view, std::string_view> kNamed[] = {
            {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "},
        };
        bool done = false;
        for (const auto& [entity, text] : kNamed) {
            if (name == entity) {
                out.append(text);
                done = true;
                break;
            }
        }
        if (!done && name.size() >= 2 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            unsigned long code = 0;
            bool ok = !digits.empty() && digits.size() <= 7;
            for (char c : digits) {
                int v = -1;
                if (IsAsciiDigit(c)) {
                    v = c - '0';
                } else if (hex && Lower(c) >= 'a' && Lower(c) <= 'f') {
                    v = Lower(c) - 'a' + 10;
                }
                if (v < 0) {
                    ok = false;
                    break;
                }
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(v);
            }
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                AppendUtf8(out, code == 0xA0 ? 0x20 : code);
                done = true;
            }
        }
        if (done) {
            p = semi + 1;
        } else {
            out += '&';
            p = amp + 1;
        }
    }
    return out;
}

std::string_view GroupName(int AGroup)
{
    static constexpr std::array<std::string_view, 8> kNames = {"GDB", "G1", "G2", "G3", "G4", "G5", "G6", "G7"};
    return kNames.at(static_cast<std::size_t>(AGroup));
}

std::string CheckPrizeGroups(const TPrizeGroups& AGroups)
{
    bool allZero = true;
    for (std::size_t g = 0; g < AGroups.size(); ++g) {
        const auto& numbers = AGroups[g];
        const int expected = kGroupCounts[g];
        if (static_cast<int>(numbers.size()) != expected) {
            return fmt::format("{} has {} number{}, expected {}", GroupName(static_cast<int>(g)), numbers.size(),
                               numbers.size() == 1 ? "" : "s", expected);
        }
        for (std::size_t k = 0; k < numbers.size(); ++k) {
            const std::string& n = numbers[k];
            const auto width = static_cast<std::size_t>(kGroupWidths[g]);
            if (n.empty() || !std::all_of(n.begin(), n.end(), IsAsciiDigit)) {
                return fmt::format("{} number {} \"{}\" is not a number", GroupName(static_cast<int>(g)), k + 1, n);
            }
            if (n.size() != width) {
                return fmt::format("{} number {} \"{}\" has {} digits, expected {}", GroupName(static_cast<int>(g)),
                                   k + 1, n, n.size(), width);
            }
            allZero = allZero && n.find_first_not_of('0') == std::string::npos;
        }
    }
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
    std::size_t k = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (int i = 0; i < kGroupCounts[g]; ++i, ++k) {
            const std::string& text = ARecord.*kPrizes[k].Field;
            if (!text.empty()) {
                groups[g].push_back(text);
            }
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
    try {
        switch (ASource) {
        case 1:
            return ReadSource1(APage, ADate);
        case 2:
            return ReadSource2(APage, ADate);
        case 3:
            return ReadSource3(APage, ADate);
        default:
            return Failure(fmt::format("no reader for source {}", ASource));
        }
    } catch (const std::exception& e) {
        return Failure(std::string("page could not be read: ") + e.what());
    }
}

} // namespace morvanel

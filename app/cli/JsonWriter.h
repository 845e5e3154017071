#pragma once
// The JSON the commands print with --json.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace morvanel::cli {

// A minimal JSON writer: values are appended in order and commas placed automatically.
// Appends the JSON string literal of the text, with its quotes.
void AppendJsonString(std::string& out, std::string_view text);

class TJsonWriter
{
public:
    TJsonWriter& BeginObject();
    TJsonWriter& EndObject();
    TJsonWriter& BeginArray();
    TJsonWriter& EndArray();
    TJsonWriter& Key(std::string_view key);
    TJsonWriter& String(std::string_view value);
    TJsonWriter& Int(long long value);
    // Shortest text that reads back as the same double.
    TJsonWriter& Double(double value);
    TJsonWriter& Bool(bool value);
    TJsonWriter& Null();
    // A value the caller has already written as JSON (a long listing builds its rows itself).
    TJsonWriter& Raw(std::string_view json);
    const std::string& Text() const { return FOut; }
    // Writes the text made so far to `out` once it holds at least `atLeast` bytes, and starts again with an empty
    // text in the same buffer: a long output then goes out in pieces through one small buffer instead of growing
    // (and copying) one string of its whole size.
    void FlushTo(std::ostream& out, std::size_t atLeast = 0);

private:
    void BeforeValue();
    std::string FOut;
    std::vector<bool> FFirst; // per open container: no element written yet
    bool FAfterKey = false;
};

} // namespace morvanel::cli

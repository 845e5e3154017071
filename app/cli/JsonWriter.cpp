/*
 * Builds JSON text into one string held by the writer. Each value call (`BeginObject`,
 * `BeginArray`, `Key`, `String`, `Int`, `Double`, `Bool`, `Null`, `Raw`) first goes through
 * `BeforeValue`, which places the comma. `Begin*` pushes a per-container "no element yet" flag and
 * `End*` pops it, so every open container needs its matching close, in nested order. `Key` must be
 * followed by exactly one value, which then takes no comma of its own.
 */
#include "app/cli/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace morvanel::cli {

// Runs of plain characters are copied at once.
void AppendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    std::size_t plain = 0; // start of the run not yet copied
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Bytes 0x80 and above pass through as they are, so UTF-8 text is kept unchanged; only the
        // quote, the backslash and control bytes below 0x20 are escaped.
        if (c >= 0x20 && c != '"' && c != '\\') {
            continue;
        }
        // Copies the run of plain bytes before this byte, then moves the run's start past it.
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default: {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        }
        }
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

void TJsonWriter::BeforeValue()
{
    // The key already placed any comma, so the value right after it takes none.
    if (FAfterKey) {
        FAfterKey = false;
        return;
    }
    if (!FFirst.empty()) {
        // The first element of a container only clears its flag; later ones get a comma. For
        // instance, "a", 1, "b" in an object gives {"a":1,"b"....
        if (!FFirst.back()) {
            FOut += ',';
        }
        FFirst.back() = false;
    }
}

TJsonWriter& TJsonWriter::BeginObject()
{
    BeforeValue();
    FOut += '{';
    FFirst.push_back(true);
    return *this;
}

TJsonWriter& TJsonWriter::EndObject()
{
    // The flag popped here belongs to the container being closed; the enclosing container's own
    // flag decides the comma before its next value.
    FOut += '}';
    FFirst.pop_back();
    return *this;
}

TJsonWriter& TJsonWriter::BeginArray()
{
    BeforeValue();
    FOut += '[';
    FFirst.push_back(true);
    return *this;
}

TJsonWriter& TJsonWriter::EndArray()
{
    FOut += ']';
    FFirst.pop_back();
    return *this;
}

TJsonWriter& TJsonWriter::Key(std::string_view key)
{
    BeforeValue();
    AppendJsonString(FOut, key);
    FOut += ':';
    FAfterKey = true;
    return *this;
}

TJsonWriter& TJsonWriter::String(std::string_view value)
{
    BeforeValue();
    AppendJsonString(FOut, value);
    return *this;
}

TJsonWriter& TJsonWriter::Int(long long value)
{
    BeforeValue();
    char buf[24];
    // 24 bytes hold any long long, which takes at most 20 characters with its sign.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    FOut.append(buf, end);
    return *this;
}

TJsonWriter& TJsonWriter::Double(double value)
{
    BeforeValue();
    if (!std::isfinite(value)) {
        FOut += "null";
        return *this;
    }
    // Shortest text that reads back as the same value, plain where that is no longer than the exponent form
    // ("50", "33.33", not "5e+01").
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    FOut.append(buf, ec == std::errc{} ? end : buf);
    return *this;
}

void TJsonWriter::FlushTo(std::ostream& out, std::size_t atLeast)
{
    // With `atLeast` 0, any non-empty text is written. `FFirst` and `FAfterKey` are kept, so
    // commas continue correctly after a flush.
    if (FOut.size() >= atLeast && !FOut.empty()) {
        out.write(FOut.data(), static_cast<std::streamsize>(FOut.size()));
        FOut.clear();
    }
}

TJsonWriter& TJsonWriter::Bool(bool value)
{
    BeforeValue();
    FOut += value ? "true" : "false";
    return *this;
}

TJsonWriter& TJsonWriter::Raw(std::string_view json)
{
    BeforeValue();
    FOut += json;
    return *this;
}

TJsonWriter& TJsonWriter::Null()
{
    BeforeValue();
    FOut += "null";
    return *this;
}

} // namespace morvanel::cli

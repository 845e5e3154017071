// The page readers on a result page of about 300 KB: each website's three-day page in its own structure, buried in
// the menus, links, scripts and articles that make up most of a real page, asked for its oldest day (the whole
// page is walked).
#include "update/ResultPageReaders.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace morvanel::bench {
namespace {

std::string ReadFixture(const std::string& name)
{
    const std::string path = std::string(MORVANEL_SOURCE_DIR) + "/tests/fixtures/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Filler shaped like a result site's surroundings: menus of links, news items, an inline script.
std::string Filler(std::size_t bytes)
{
    const std::string piece =
        "<div class=\"menu-item\"><a href=\"/xo-so-mien-bac/xsmb-thu-2.html\" title=\"XSMB Thứ 2\">Thứ 2</a>"
        "<span class=\"news\">Tin kết quả xổ số mới nhất &amp; thống kê lô tô</span>"
        "<script>var s = '<td class=x>' + 1 < 2;</script><img src=\"/images/a.png\" alt=\"\"></div>\n";
    std::string out;
    while (out.size() < bytes) {
        out += piece;
    }
    return out;
}

// The fixture's body with filler before, between and after the days' blocks, about 300 KB in all.
std::string BigPage(const char* fixture)
{
    const std::string small = ReadFixture(fixture);
    const std::size_t body = small.find("<body>") + 6;
    return small.substr(0, body) + Filler(150 * 1024) + small.substr(body) + Filler(150 * 1024);
}

void BM_ReadPage(benchmark::State& state, int source, const char* fixture)
{
    const std::string page = BigPage(fixture);
    const TDateValue oldest = EncodeDate(2026, 8, 20);
    if (!ParseResultPage(source, page, oldest).Ok) {
        state.SkipWithError("the page did not read");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseResultPage(source, page, oldest));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
    state.counters["page_kb"] = static_cast<double>(page.size()) / 1024.0;
}

BENCHMARK_CAPTURE(BM_ReadPage, source1, 1, "site1-three-days-newest-first.html")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadPage, source2, 2, "site2-three-days-newest-first.html")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadPage, source3, 3, "site3-three-days-newest-first.html")->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace morvanel::bench

BENCHMARK_MAIN();

// The store's load of the bundled history (7,804 days) from a RODA.db in a temp dir, and the memory it holds.
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace morvanel::bench {
namespace {

// Resident set size of this process in bytes, from /proc/self/statm; 0 when unreadable.
double ResidentBytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// Bytes of a string's own heap block (none when it fits in the string itself).
std::size_t HeapBytes(const std::string& s)
{
    return s.capacity() > std::string().capacity() ? s.capacity() + 1 : 0;
}

// The growth of the process's resident memory over one fresh load (registered first, so that
// no earlier load has left freed memory for the allocator to reuse).
void BM_LoadResidentGrowth(benchmark::State& state)
{
    const auto& history = TBundledHistory::Instance();
    for (auto _ : state) {
        state.PauseTiming();
        const double before = ResidentBytes();
        state.ResumeTiming();
        auto store = std::make_unique<TKQXSMemoryManager>(history.Connection());
        store->LoadFromDatabase();
        state.PauseTiming();
        state.counters["rss_growth_KiB"] = (ResidentBytes() - before) / 1024;
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadResidentGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadBundledHistory(benchmark::State& state)
{
    const auto& history = TBundledHistory::Instance();
    TKQXSMemoryManager store(history.Connection());
    bool ok = true;
    store.OnLoadComplete = [&ok](bool success, int32_t, const std::string&) { ok = success; };
    for (auto _ : state) {
        store.LoadFromDatabase();
    }
    if (!ok) {
        state.SkipWithError("load failed");
        return;
    }
    // What the store holds: the digit rows, the records and their texts' heap blocks.
    const double digitBytes = static_cast<double>(store.OptimizedRows().size() * sizeof(TKQXSOptimized));
    double recordBytes = static_cast<double>(store.OriginalData().capacity() * sizeof(TKQXSRecord));
    for (const TKQXSRecord& r : store.OriginalData()) {
        recordBytes += static_cast<double>(HeapBytes(r.Ngay) + HeapBytes(r.Thu));
        for (const TPrizeInfo& p : kPrizes) {
            recordBytes += static_cast<double>(HeapBytes(r.*p.Field));
        }
    }
    state.counters["rows"] = store.GetOptimizedCount();
    state.counters["digit_rows_KiB"] = digitBytes / 1024;
    state.counters["records_KiB"] = recordBytes / 1024;
    state.counters["store_KiB"] = (digitBytes + recordBytes) / 1024;
}
BENCHMARK(BM_LoadBundledHistory)->Unit(benchmark::kMillisecond);

// The load the computing commands of morvanel-cli run: the digit rows only, no records.
void BM_LoadDigitRowsOnly(benchmark::State& state)
{
    const auto& history = TBundledHistory::Instance();
    TKQXSMemoryManager store(history.Connection());
    bool ok = true;
    store.OnLoadComplete = [&ok](bool success, int32_t, const std::string&) { ok = success; };
    for (auto _ : state) {
        store.LoadFromDatabase(TLoadScope::DigitRowsOnly);
    }
    if (!ok || store.GetOptimizedCount() == 0) {
        state.SkipWithError("load failed");
        return;
    }
    state.counters["rows"] = store.GetOptimizedCount();
    state.counters["digit_rows_KiB"] =
        static_cast<double>(store.OptimizedRows().size() * sizeof(TKQXSOptimized)) / 1024;
}
BENCHMARK(BM_LoadDigitRowsOnly)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace morvanel::bench

BENCHMARK_MAIN();

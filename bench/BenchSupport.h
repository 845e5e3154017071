#pragma once
// The bundled draw history imported into a RODA.db in a temp dir, shared by the benchmark programs.

#include "data/CsvImport.h"
#include "data/DBConnection.h"
#include "data/KQXSMemoryManager_u.h"
#include "stats/LoDays.h"
#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace morvanel::bench {

// A temp dir holding RODA.db made from resources/xsmb.csv; removed when the program ends.
class TBundledHistory
{
public:
    TBundledHistory()
    {
        FDir = std::filesystem::temp_directory_path() / ("morvanel-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(FDir);
        std::filesystem::create_directories(FDir);
        const std::string csv = std::string(MORVANEL_SOURCE_DIR) + "/resources/xsmb.csv";
        std::ifstream in(csv, std::ios::binary);
        if (!in) {
            throw std::runtime_error("cannot read " + csv);
        }
        FConnection = TDBConnection::CreateNew(FDir / "RODA.db");
        ImportCsv(*FConnection, in);
    }
    ~TBundledHistory()
    {
        FConnection.reset();
        std::error_code ec;
        std::filesystem::remove_all(FDir, ec);
    }
    TBundledHistory(const TBundledHistory&) = delete;
    TBundledHistory& operator=(const TBundledHistory&) = delete;

    const std::shared_ptr<TDBConnection>& Connection() const { return FConnection; }

    // A store loaded from the temp database.
    std::unique_ptr<TKQXSMemoryManager> LoadStore() const
    {
        auto store = std::make_unique<TKQXSMemoryManager>(FConnection);
        store->LoadFromDatabase();
        return store;
    }

    static TBundledHistory& Instance()
    {
        static TBundledHistory history;
        return history;
    }

private:
    std::filesystem::path FDir;
    std::shared_ptr<TDBConnection> FConnection;
};

// The bundled history's store, loaded once per benchmark program.
inline const TKQXSMemoryManager& BundledStore()
{
    static const auto store = TBundledHistory::Instance().LoadStore();
    return *store;
}

// Its days' lô, built once (for the programs that link the statistics).
inline const std::vector<TLoDay>& BundledLo()
{
    static const std::vector<TLoDay> lo = BuildLoDays(BundledStore().OptimizedRows());
    return lo;
}

} // namespace morvanel::bench

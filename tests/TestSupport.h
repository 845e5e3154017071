#pragma once
// Helpers shared by the test programs: temp dirs that clean up, and small RODA databases built in them.

#include "data/DBConnection.h"
#include "data/KQXSRecord.h"
#include "data/RodaTable.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <SQLiteCpp/Transaction.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace morvanel::test {

// A fresh directory under the system temp dir, removed with everything in it when the object goes.
class TTempDir
{
public:
    TTempDir()
    {
        static std::atomic<int> counter{0};
        FPath = std::filesystem::temp_directory_path() /
                ("morvanel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(FPath);
        std::filesystem::create_directories(FPath);
    }
    ~TTempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    std::filesystem::path operator/(const std::string& name) const { return FPath / name; }

private:
    std::filesystem::path FPath;
};

// The whole file as bytes; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A complete record for the day, every prize made of `digit` repeated (prize widths as the table gives).
inline TKQXSRecord MakeRecord(TDateValue date, char digit = '1')
{
    TKQXSRecord r;
    r.Ngay = DateToNgayText(date);
    r.NgayDate = date;
    r.Thu = DateToThuCode(date);
    for (const TPrizeInfo& p : kPrizes) {
        r.*p.Field = std::string(static_cast<std::size_t>(p.DigitCount), digit);
    }
    return r;
}

// A record whose 107 digits are the given ones (255 leaves a blank in the prize text, which reads as missing).
inline TKQXSRecord MakeRecordFromDigits(TDateValue date, const std::vector<int>& digits)
{
    TKQXSRecord r;
    r.Ngay = DateToNgayText(date);
    r.NgayDate = date;
    r.Thu = DateToThuCode(date);
    for (const TPrizeInfo& p : kPrizes) {
        std::string text;
        for (int k = 0; k < p.DigitCount; ++k) {
            const int d = digits.at(static_cast<std::size_t>(p.FirstPosition - 1 + k));
            text += (d >= 0 && d <= 9) ? static_cast<char>('0' + d) : 'x';
        }
        r.*p.Field = text;
    }
    return r;
}

// Writes the records into RODA in one transaction with the system's own day writer.
inline void InsertRecords(TDBConnection& connection, const std::vector<TKQXSRecord>& records)
{
    connection.Use([&](SQLite::Database& db) {
        SQLite::Transaction t(db);
        TDayWriter writer(db);
        for (const auto& r : records) {
            writer.Write(r);
        }
        t.commit();
    });
}

// A new RODA.db in `dir` holding the records.
inline std::shared_ptr<TDBConnection> MakeDatabase(const std::filesystem::path& dir,
                                                   const std::vector<TKQXSRecord>& records)
{
    auto connection = TDBConnection::CreateNew(dir / "RODA.db");
    InsertRecords(*connection, records);
    return connection;
}

// `count` consecutive days from `first`, every prize random digits (seeded, so runs repeat).
inline std::vector<TKQXSRecord> MakeRandomDays(TDateValue first, int count, unsigned seed = 1)
{
    std::mt19937 rng(seed);
    std::vector<TKQXSRecord> out;
    for (int i = 0; i < count; ++i) {
        TKQXSRecord r = MakeRecord(first + i);
        for (const TPrizeInfo& p : kPrizes) {
            std::string& text = r.*p.Field;
            for (char& c : text) {
                c = static_cast<char>('0' + rng() % 10);
            }
        }
        out.push_back(r);
    }
    return out;
}

} // namespace morvanel::test

#include "data/DigitRowCache.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace morvanel {

namespace {

static_assert(std::is_trivially_copyable_v<TKQXSOptimized>, "digit rows are written and read as bytes");

// The copy's header. Every field is spelled out, padding included, so that its bytes are fully defined.
struct TCacheHeader
{
    char Magic[8];
    uint32_t Version;
    uint32_t RowSize;      // sizeof(TKQXSOptimized)
    uint32_t ThuOffset;    // offsetof(TKQXSOptimized, Thu)
    uint32_t DigitsOffset; // offsetof(TKQXSOptimized, Digits)
    uint32_t ByteOrder;    // kByteOrderProbe as written by the maker
    uint32_t Reserved;
    double DateProbe; // kDateProbe as written by the maker: the same date format
    unsigned char DatabaseHeader[100];
    uint32_t Reserved2;
    uint64_t DatabaseSize;
    int64_t DatabaseModifiedNs;
    uint64_t DatabaseDevice;
    uint64_t DatabaseInode;
    int32_t TotalRows; // rows of the table, valid or not
    int32_t RowCount;  // digit rows that follow
    uint64_t Checksum; // of the header before this field and of the rows
};
static_assert(sizeof(TCacheHeader) == 192, "the header has no hidden padding");

constexpr char kMagic[8] = {'M', 'V', 'D', 'I', 'G', 'I', 'T', 'S'};
constexpr uint32_t kVersion = 1;
constexpr uint32_t kByteOrderProbe = 0x01020304u;
constexpr double kDateProbe = 45296.75;

// A fast mix of the bytes, enough to tell a damaged or cut file; not a defence against a forged one (whoever can
// write the folder can write the database itself).
uint64_t Checksum(uint64_t h, const unsigned char* data, std::size_t size)
{
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        h = (h ^ word) * kMultiplier;
        h ^= h >> 32;
    }
    for (; i < size; ++i) {
        h = (h ^ data[i]) * kMultiplier;
        h ^= h >> 32;
    }
    return h;
}

uint64_t ChecksumOf(const TCacheHeader& header, const void* rows, std::size_t rowBytes)
{
    const uint64_t h = Checksum(0x243F6A8885A308D3ull, reinterpret_cast<const unsigned char*>(&header),
                                offsetof(TCacheHeader, Checksum));
    return Checksum(h, static_cast<const unsigned char*>(rows), rowBytes);
}

TCacheHeader HeaderFor(const TDatabaseStamp& stamp, int totalRows, std::size_t rowCount)
{
    TCacheHeader header{};
    std::memcpy(header.Magic, kMagic, sizeof kMagic);
    header.Version = kVersion;
    header.RowSize = sizeof(TKQXSOptimized);
    header.ThuOffset = offsetof(TKQXSOptimized, Thu);
    header.DigitsOffset = offsetof(TKQXSOptimized, Digits);
    header.ByteOrder = kByteOrderProbe;
    header.DateProbe = kDateProbe;
    std::memcpy(header.DatabaseHeader, stamp.Header.data(), stamp.Header.size());
    header.DatabaseSize = stamp.Size;
    header.DatabaseModifiedNs = stamp.ModifiedNs;
    header.DatabaseDevice = stamp.Device;
    header.DatabaseInode = stamp.Inode;
    header.TotalRows = totalRows;
    header.RowCount = static_cast<int32_t>(rowCount);
    return header;
}

struct TFileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFile = std::unique_ptr<std::FILE, TFileCloser>;

TFile OpenFile(const std::filesystem::path& path, const char* mode)
{
#ifdef _WIN32
    const std::wstring wideMode(mode, mode + std::strlen(mode));
    return TFile(::_wfopen(path.c_str(), wideMode.c_str()));
#else
    return TFile(std::fopen(path.c_str(), mode));
#endif
}

// A writer killed between making its temporary file and renaming it leaves that file behind; one older than a
// minute belongs to no writer any more.
void RemoveStaleTemporaries(const std::filesystem::path& cache)
{
    const std::string prefix = cache.filename().string() + ".tmp";
    const auto now = std::filesystem::file_time_type::clock::now();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(cache.parent_path().empty() ? "." : cache.parent_path(), ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code timeError;
        const auto modified = it->last_write_time(timeError);
        if (name.rfind(prefix, 0) == 0 && !timeError && now - modified > std::chrono::minutes(1)) {
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

} // namespace

std::filesystem::path DigitRowCachePath(const std::filesystem::path& database)
{
    std::filesystem::path cache = database;
    cache += ".digits";
    return cache;
}

TDatabaseStamp StampOf(SQLite::Database& db, const std::filesystem::path& file)
{
    TDatabaseStamp stamp;
    // Through SQLite's own handle of the file: opening the file a second time and closing it would drop the
    // process's locks on it.
    sqlite3_file* handle = nullptr;
    if (sqlite3_file_control(db.getHandle(), "main", SQLITE_FCNTL_FILE_POINTER, &handle) != SQLITE_OK ||
        handle == nullptr || handle->pMethods == nullptr ||
        handle->pMethods->xRead(handle, stamp.Header.data(), static_cast<int>(stamp.Header.size()), 0) != SQLITE_OK) {
        return stamp;
    }
    // Bytes 18 and 19 are 1 with a rollback journal, where every commit rewrites these first bytes; with WAL (2)
    // commits go to the log and the first bytes may stay the same.
    if (stamp.Header[18] != 1 || stamp.Header[19] != 1) {
        return stamp;
    }
#if defined(_WIN32)
    std::error_code ec;
    stamp.Size = std::filesystem::file_size(file, ec);
    if (ec) {
        return stamp;
    }
    const auto modified = std::filesystem::last_write_time(file, ec);
    if (ec) {
        return stamp;
    }
    stamp.ModifiedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
#else
    struct stat info
    {
    };
    if (::stat(file.c_str(), &info) != 0) {
        return stamp;
    }
    stamp.Size = static_cast<uint64_t>(info.st_size);
    stamp.ModifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.Device = static_cast<uint64_t>(info.st_dev);
    stamp.Inode = static_cast<uint64_t>(info.st_ino);
#endif
    stamp.Usable = true;
    return stamp;
}

bool ReadDigitRowCache(const std::filesystem::path& cache, const TDatabaseStamp& stamp, int totalRows,
                       std::vector<TKQXSOptimized>& rows)
{
    rows.clear();
    if (!stamp.Usable) {
        return false;
    }
    const TFile file = OpenFile(cache, "rb");
    if (!file) {
        return false;
    }
    TCacheHeader header{};
    if (std::fread(&header, sizeof header, 1, file.get()) != 1) {
        return false;
    }
    // The row count is checked before anything is made of it: no more rows than the table has.
    if (header.RowCount < 0 || header.RowCount > totalRows) {
        return false;
    }
    TCacheHeader expected = HeaderFor(stamp, totalRows, static_cast<std::size_t>(header.RowCount));
    expected.Checksum = header.Checksum;
    if (std::memcmp(&header, &expected, sizeof header) != 0) {
        return false; // another state, another build's layout, or not such a file at all
    }
    const auto count = static_cast<std::size_t>(header.RowCount);
    rows.resize(count);
    const std::size_t bytes = count * sizeof(TKQXSOptimized);
    char extra = 0;
    const bool whole = std::fread(rows.data(), 1, bytes, file.get()) == bytes &&
                       std::fread(&extra, 1, 1, file.get()) == 0 &&
                       ChecksumOf(header, rows.data(), bytes) == header.Checksum;
    if (!whole) {
        rows.clear();
        return false;
    }
    return true;
}

bool WriteDigitRowCache(const std::filesystem::path& cache, const TDatabaseStamp& stamp,
                        std::span<const TKQXSOptimized> rows, int totalRows)
{
    if (!stamp.Usable) {
        return false;
    }
    // Rows go out field by field through zeroed room, so that the bytes between fields are defined too; a few
    // hundred at a time, through one small buffer. The checksum follows the rows, so the header goes last.
    constexpr std::size_t kRowsPerPiece = 512; // 61,440 bytes: whole 8-byte words, as the checksum reads them
    static_assert(kRowsPerPiece * sizeof(TKQXSOptimized) % 8 == 0);
    std::vector<unsigned char> piece(kRowsPerPiece * sizeof(TKQXSOptimized));
    TCacheHeader header = HeaderFor(stamp, totalRows, rows.size());
    uint64_t checksum = Checksum(0x243F6A8885A308D3ull, reinterpret_cast<const unsigned char*>(&header),
                                 offsetof(TCacheHeader, Checksum));

    RemoveStaleTemporaries(cache);
    // A name of its own per writer: two programs writing at once never rename each other's half-made file.
    static std::atomic<unsigned> serial{0};
    std::filesystem::path temporary = cache;
#if defined(_WIN32)
    temporary += ".tmp" + std::to_string(serial++);
#else
    temporary += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
#endif
    bool written = false;
    // "x": never through a file or link that is already there under that name.
    if (TFile file = OpenFile(temporary, "wbx")) {
        written = std::fwrite(&header, sizeof header, 1, file.get()) == 1;
        for (std::size_t first = 0; written && first < rows.size(); first += kRowsPerPiece) {
            const std::size_t count = std::min(kRowsPerPiece, rows.size() - first);
            std::fill(piece.begin(), piece.end(), 0);
            for (std::size_t i = 0; i < count; ++i) {
                const TKQXSOptimized& row = rows[first + i];
                unsigned char* at = piece.data() + i * sizeof(TKQXSOptimized);
                std::memcpy(at + offsetof(TKQXSOptimized, Ngay), &row.Ngay, sizeof row.Ngay);
                std::memcpy(at + offsetof(TKQXSOptimized, Thu), row.Thu.data(), sizeof row.Thu);
                std::memcpy(at + offsetof(TKQXSOptimized, Digits), row.Digits.data(), sizeof row.Digits);
            }
            const std::size_t bytes = count * sizeof(TKQXSOptimized);
            checksum = Checksum(checksum, piece.data(), bytes);
            written = std::fwrite(piece.data(), 1, bytes, file.get()) == bytes;
        }
        header.Checksum = checksum;
        written = written && std::fseek(file.get(), 0, SEEK_SET) == 0 &&
                  std::fwrite(&header, sizeof header, 1, file.get()) == 1;
        written = std::fclose(file.release()) == 0 && written;
    }
    std::error_code ec;
    if (written) {
        std::filesystem::rename(temporary, cache, ec);
    }
    if (!written || ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace morvanel

#include "KQXSDao.h"

#include "DebugChannel.h"
#include "RodaTable.h"
#include "TextFormat.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/printf.h>
#include <sqlite3.h>

#include <chrono>
#include <set>
#include <stdexcept>

namespace morvanel {

namespace {

constexpr auto kWriterWait = std::chrono::milliseconds(1000);
constexpr auto kFlushWait = std::chrono::seconds(10);

} // namespace

TDateValue TKQXSDao::DefaultStartDate()
{
    return EncodeDate(2005, 1, 1);
}

TKQXSDao::TKQXSDao(std::shared_ptr<TDBConnection> AConnection) : FConnection(std::move(AConnection))
{
    PrepareUpsertQuery();
    InitializeWriterThread();
    Log("TKQXSDao initialized with dedicated writer thread");
}

TKQXSDao::~TKQXSDao()
{
    Log("TKQXSDao destroying...");
    FlushQueue();
    StopWriter();
    Log("TKQXSDao destroyed");
}

void TKQXSDao::Log(const std::string& AMessage)
{
    DebugLog("TKQXSDao", AMessage);
}

template <class F> decltype(auto) TKQXSDao::UseConnection(F&& f)
{
    if (!FConnection) {
        throw std::runtime_error("Database not connected");
    }
    return FConnection->Use(std::forward<F>(f));
}

void TKQXSDao::PrepareUpsertQuery()
{
    FQuery = UpsertSql();
    Log("Upsert query prepared");
}

void TKQXSDao::InitializeWriterThread()
{
    FWriterThread = std::jthread([this] { WriterLoop(); });
    Log("Database writer thread started");
}

void TKQXSDao::WriterLoop()
{
    Log("Writer thread started processing queue");
    try {
        while (true) {
            bool written = false;
            {
                std::unique_lock<std::mutex> lock(FEventMutex);
                if (FShutdownEvent) {
                    break;
                }
                // Shutdown also wakes the wait, so that stopping does not sit out the rest of the second.
                FEventSignal.wait_for(lock, kWriterWait, [this] { return FWriteEvent || FShutdownEvent; });
                written = FWriteEvent;
                FWriteEvent = false;
            }
            if (written) {
                WriteBatch();
            }
        }
    } catch (const std::exception& e) {
        Log(std::string("Writer thread error: ") + e.what());
    } catch (...) {
        Log("Writer thread error: unknown error");
    }
    Log("Writer thread finished");
}

void TKQXSDao::WriteBatch()
{
    {
        // Only this thread takes records, so a queue seen non-empty here is still non-empty below.
        std::lock_guard<std::mutex> guard(FCriticalSection);
        if (FWriteQueue.empty()) {
            return;
        }
    }
    std::vector<TKQXSRecord> batch;
    auto takeQueue = [&] {
        std::lock_guard<std::mutex> guard(FCriticalSection);
        batch.assign(std::make_move_iterator(FWriteQueue.begin()), std::make_move_iterator(FWriteQueue.end()));
        FWriteQueue.clear();
        FQueueTaken.notify_all();
    };

    bool usedConnection = false;
    try {
        // The connection's lock is taken before the queue: once FlushQueue sees the queue empty, every later
        // use of the connection waits for this batch's commit or rollback.
        UseConnection([&](SQLite::Database& db) {
            usedConnection = true;
            takeQueue();
            int stored = 0;
            try {
                db.exec("BEGIN IMMEDIATE");
                SQLite::Statement upsert(db, FQuery);
                for (const TKQXSRecord& record : batch) {
                    try {
                        upsert.tryReset();
                        BindUpsert(upsert, record);
                        upsert.exec();
                        ++stored;
                    } catch (const std::exception& e) {
                        Log(fmt::sprintf("Error inserting record for %s: %s", record.Ngay, e.what()));
                    }
                }
                upsert.tryReset();
                db.exec("COMMIT");
                FUnwritten += static_cast<int>(batch.size()) - stored;
                Log(fmt::sprintf("Successfully processed %d records in batch", stored));
            } catch (const std::exception& e) {
                Log(std::string("Transaction error: ") + e.what());
                FUnwritten += static_cast<int>(batch.size()); // the whole batch is dropped
                try {
                    // A BEGIN that failed left nothing to undo; that counts as rolled back.
                    if (sqlite3_get_autocommit(db.getHandle()) == 0) {
                        db.exec("ROLLBACK");
                    }
                    Log("Transaction rolled back");
                } catch (const std::exception& re) {
                    Log(std::string("Rollback error: ") + re.what());
                }
            }
        });
    } catch (const std::exception& e) {
        if (usedConnection) {
            throw; // a failure outside the transaction's own handling: the loop ends with it
        }
        // No usable connection: the batch cannot start, and there is nothing to roll back either.
        takeQueue();
        FUnwritten += static_cast<int>(batch.size());
        Log(std::string("Transaction error: ") + e.what());
        Log(std::string("Rollback error: ") + e.what());
    }
}

int TKQXSDao::TakeUnwrittenCount()
{
    if (FConnection) {
        try {
            // The writer holds the connection from taking the queue to its commit or rollback.
            FConnection->Use([](SQLite::Database&) {});
        } catch (const std::exception&) {
            // A closed connection has no batch in progress.
        }
    }
    return FUnwritten.exchange(0);
}

bool TKQXSDao::QueueRecord(const TKQXSRecord& ARecord)
{
    std::lock_guard<std::mutex> guard(FCriticalSection);
    try {
        FWriteQueue.push_back(ARecord);
        {
            std::lock_guard<std::mutex> events(FEventMutex);
            FWriteEvent = true;
        }
        FEventSignal.notify_all();
        Log(fmt::sprintf("Record queued for %s (queue size: %d)", ARecord.Ngay, FWriteQueue.size()));
        return true;
    } catch (const std::exception& e) {
        Log(std::string("Error queuing record: ") + e.what());
        return false;
    }
}

void TKQXSDao::FlushQueue()
{
    Log("Flushing write queue...");
    {
        std::lock_guard<std::mutex> events(FEventMutex);
        FWriteEvent = true;
    }
    FEventSignal.notify_all();
    std::size_t left = 0;
    {
        std::unique_lock<std::mutex> lock(FCriticalSection);
        FQueueTaken.wait_for(lock, kFlushWait, [this] { return FWriteQueue.empty(); });
        left = FWriteQueue.size();
    }
    if (left == 0) {
        Log("Queue flushed successfully");
    } else {
        Log(fmt::sprintf("Warning: %d items remain in queue after flush", left));
    }
}

void TKQXSDao::StopWriter()
{
    if (!FWriterThread.joinable()) {
        return;
    }
    Log("Stopping writer thread...");
    {
        std::lock_guard<std::mutex> events(FEventMutex);
        FShutdownEvent = true;
    }
    FEventSignal.notify_all();
    FWriterThread.join();
    FWriterThread = std::jthread();
    Log("Writer thread stopped");
}

TDateValue TKQXSDao::GetLastUpdateDate()
{
    TDateValue result = DefaultStartDate();
    try {
        bool hasValue = false;
        std::string text;
        UseConnection([&](SQLite::Database& db) {
            SQLite::Statement query(db, kSqlLastDate);
            if (query.executeStep() && !query.getColumn("LastDate").isNull()) {
                hasValue = true;
                text = query.getColumn("LastDate").getString();
            }
        });
        if (!hasValue) {
            Log("No previous data found, using default start date");
            return result;
        }
        if (text.empty()) {
            return result;
        }
        const std::vector<std::string> pieces = SplitAt(TrimControl(text), '-');
        if (pieces.size() != 3) {
            Log("Invalid date format in database: " + text);
            return result;
        }
        int parts[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            if (!TryParseInt(pieces[static_cast<std::size_t>(i)], parts[i])) {
                Log(fmt::sprintf("Error parsing last date \"%s\": '%s' is not a valid integer value", text,
                                 pieces[static_cast<std::size_t>(i)]));
                return result;
            }
        }
        TDateValue parsed = 0;
        if (!TryEncodeDate(parts[0], parts[1], parts[2], parsed)) {
            Log(fmt::sprintf("Error parsing last date \"%s\": Invalid argument to date encode", text));
            return result;
        }
        result = parsed;
        Log("Last update date found: " + FormatShortDate(result));
    } catch (const std::exception& e) {
        Log(std::string("Error querying last update date: ") + e.what());
        result = DefaultStartDate();
    }
    return result;
}

std::vector<TDateValue> TKQXSDao::GetMissingDates(TDateValue AFromDate, TDateValue AToDate)
{
    std::vector<TDateValue> result;
    std::set<std::string> existing;
    try {
        UseConnection([&](SQLite::Database& db) {
            SQLite::Statement query(db, kSqlDatesInRange);
            query.bind(":FromDate", DateToNgayText(AFromDate));
            query.bind(":ToDate", DateToNgayText(AToDate));
            while (query.executeStep()) {
                const SQLite::Column column = query.getColumn("Ngay");
                std::string ngay = column.isNull() ? std::string() : column.getString();
                if (!ngay.empty()) {
                    existing.insert(std::move(ngay));
                }
            }
        });
        Log(fmt::sprintf("Found %d existing dates in range", existing.size()));
    } catch (const std::exception& e) {
        Log(std::string("Error querying existing dates: ") + e.what());
        return {};
    }
    for (TDateValue day = AFromDate; day <= AToDate; day += 1) {
        if (existing.count(DateToNgayText(day)) == 0) {
            result.push_back(day);
        }
    }
    Log(fmt::sprintf("Found %d missing dates", result.size()));
    return result;
}

} // namespace morvanel

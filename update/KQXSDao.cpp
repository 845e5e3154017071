#include "update/KQXSDao.h"

#include "data/DrawCalendar.h"
#include "data/DrawClock.h"
#include "data/RodaTable.h"
#include "data/TextFormat.h"
#include "update/DebugChannel.h"
#include "update/ResultPageReaders.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <fmt/printf.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <stdexcept>

namespace morvanel {

namespace {

constexpr auto kWriterWait = std::chrono::milliseconds(1000);
constexpr auto kFlushWait = std::chrono::seconds(10);

// Ngay, Thu and the 27 prizes by name, in that order: a table without one of them fails as the statement is
// prepared, whether or not it holds a row.
std::string SelectDays(const char* AWhere = "")
{
    std::string sql = "SELECT Ngay, Thu";
    for (const TPrizeInfo& prize : kPrizes) {
        sql += ", " + std::string(prize.Column);
    }
    return sql + " FROM RODA" + AWhere;
}

constexpr const char* kWhereInRange = " WHERE Ngay BETWEEN :FromDate AND :ToDate";

// The row the statement of SelectDays is on; NULL reads as empty.
TKQXSRecord ReadRow(SQLite::Statement& query)
{
    const auto text = [&](int column) {
        const SQLite::Column c = query.getColumn(column);
        return c.isNull() ? std::string() : c.getString();
    };
    TKQXSRecord record;
    record.Ngay = text(0);
    record.Thu = text(1);
    for (std::size_t p = 0; p < kPrizes.size(); ++p) {
        record.*kPrizes[p].Field = text(static_cast<int>(p + 2));
    }
    TDateValue date = 0;
    record.NgayDate = TryParseNgayText(record.Ngay, date) ? date : 0;
    return record;
}

void LogLine(const std::string& AMessage)
{
    DebugLog("TKQXSDao", AMessage);
}

// Every record of the batch failed for one reason.
TWriteReport AllFailed(const std::vector<TKQXSRecord>& ABatch, const std::string& AReason)
{
    TWriteReport report;
    for (const TKQXSRecord& record : ABatch) {
        report.Failed.emplace_back(record.Ngay, AReason);
    }
    return report;
}

// Why the record must not be written (logged), or empty when it may be.
std::string RefusalOfDay(const TKQXSRecord& ARecord, TDateValue AToday)
{
    if (ARecord.NgayDate > AToday) {
        // No result of a day to come exists: such a record is a wrong date.
        LogLine(fmt::sprintf("Refused record for %s: after today (%s)", ARecord.Ngay, FormatShortDate(AToday)));
        return "not written: " + FormatDateDMY(ARecord.NgayDate) + " is after today (" + FormatDateDMY(AToday) + ")";
    }
    if (const TNoDrawReason noDraw = NoDrawReasonOf(ARecord.NgayDate); noDraw != TNoDrawReason::None) {
        // No website publishes such a day; a page for it can only hold another day's numbers.
        const std::string why =
            FormatDateDMY(ARecord.NgayDate) + ": " + std::string(NoDrawText(noDraw)) + ", no draw that day";
        LogLine(fmt::sprintf("Refused record for %s: %s", ARecord.Ngay, why));
        return "not written: " + why;
    }
    return {};
}

// Writes the batch's days in one transaction, each one's fate in AOutcome: a refused day or a row that fails is
// left out and the others are committed; when the transaction itself fails, it is rolled back and every record
// of the batch failed with its reason.
void WriteInTransaction(SQLite::Database& db, const std::vector<TKQXSRecord>& ABatch, TDateValue AToday,
                        TWriteReport& AOutcome)
{
    try {
        db.exec("BEGIN IMMEDIATE");
        TDayWriter writer(db);
        int stored = 0;
        for (const TKQXSRecord& record : ABatch) {
            if (std::string refusal = RefusalOfDay(record, AToday); !refusal.empty()) {
                AOutcome.Failed.emplace_back(record.Ngay, std::move(refusal));
                continue;
            }
            try {
                writer.Write(record);
                ++stored;
                AOutcome.Committed.push_back(record.Ngay);
            } catch (const std::exception& e) {
                LogLine(fmt::sprintf("Error inserting record for %s: %s", record.Ngay, e.what()));
                AOutcome.Failed.emplace_back(record.Ngay, std::string("not written: ") + e.what());
            }
        }
        db.exec("COMMIT");
        LogLine(fmt::sprintf("Successfully processed %d records in batch", stored));
    } catch (const std::exception& e) {
        LogLine(std::string("Transaction error: ") + e.what());
        AOutcome = AllFailed(ABatch, std::string("not written: ") + e.what());
        try {
            // A BEGIN that failed left nothing to undo; that counts as rolled back.
            if (sqlite3_get_autocommit(db.getHandle()) == 0) {
                db.exec("ROLLBACK");
            }
            LogLine("Transaction rolled back");
        } catch (const std::exception& re) {
            LogLine(std::string("Rollback error: ") + re.what());
        }
    }
}

} // namespace

TDateValue TKQXSDao::DefaultStartDate()
{
    return EncodeDate(2005, 1, 1);
}

TKQXSDao::TKQXSDao(std::shared_ptr<TDBConnection> AConnection)
    : FConnection(std::move(AConnection)), FClock(&VietnamNow)
{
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
    LogLine(AMessage);
}

template <class F> decltype(auto) TKQXSDao::UseConnection(F&& f)
{
    if (!FConnection) {
        throw std::runtime_error("Database not connected");
    }
    return FConnection->Use(std::forward<F>(f));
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
                TMutexLock lock(FEventMutex);
                if (FShutdownEvent) {
                    break;
                }
                // Shutdown also wakes the wait, so that stopping does not sit out the rest of the second.
                const auto until = std::chrono::steady_clock::now() + kWriterWait;
                while (!FWriteEvent && !FShutdownEvent) {
                    if (FEventSignal.wait_until(lock, until) == std::cv_status::timeout) {
                        break;
                    }
                }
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
        TMutexLock guard(FCriticalSection);
        if (FWriteQueue.empty()) {
            return;
        }
    }
    std::vector<TKQXSRecord> batch;
    TWriteReport outcome; // what became of each record of the batch, handed over once the batch has ended
    bool usedConnection = false;
    try {
        // The connection's lock is taken before the queue: once FlushQueue sees the queue empty, every later
        // use of the connection waits for this batch's commit or rollback.
        UseConnection([&](SQLite::Database& db) {
            usedConnection = true;
            batch = TakeQueue();
            const TDateValue today = DateOf(FClock());
            WriteInTransaction(db, batch, today, outcome);
        });
    } catch (const std::exception& e) {
        if (usedConnection) {
            outcome = AllFailed(batch, std::string("not written: ") + e.what());
            EndBatch(std::move(outcome));
            throw; // a failure outside the transaction's own handling: the loop ends with it
        }
        // No usable connection: the batch cannot start, and there is nothing to roll back either.
        batch = TakeQueue();
        outcome = AllFailed(batch, std::string("not written: ") + e.what());
        Log(std::string("Transaction error: ") + e.what());
        Log(std::string("Rollback error: ") + e.what());
    }
    EndBatch(std::move(outcome));
}

std::vector<TKQXSRecord> TKQXSDao::TakeQueue()
{
    TMutexLock guard(FCriticalSection);
    std::vector<TKQXSRecord> batch(std::make_move_iterator(FWriteQueue.begin()),
                                   std::make_move_iterator(FWriteQueue.end()));
    FWriteQueue.clear();
    FWriting = true;
    FQueueTaken.notify_all();
    return batch;
}

void TKQXSDao::EndBatch(TWriteReport AOutcome)
{
    TMutexLock guard(FCriticalSection);
    for (std::string& ngay : AOutcome.Committed) {
        FReport.Committed.push_back(std::move(ngay));
    }
    for (auto& failed : AOutcome.Failed) {
        FReport.Failed.push_back(std::move(failed));
    }
    FWriting = false;
    FQueueTaken.notify_all();
}

bool TKQXSDao::QueueRecord(const TKQXSRecord& ARecord)
{
    TMutexLock guard(FCriticalSection);
    try {
        FWriteQueue.push_back(ARecord);
        {
            TMutexLock events(FEventMutex);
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
        TMutexLock events(FEventMutex);
        FWriteEvent = true;
    }
    FEventSignal.notify_all();
    std::size_t left = 0;
    {
        TMutexLock lock(FCriticalSection);
        const auto until = std::chrono::steady_clock::now() + kFlushWait;
        while (!FWriteQueue.empty() || FWriting) {
            if (FQueueTaken.wait_until(lock, until) == std::cv_status::timeout) {
                break;
            }
        }
        left = FWriteQueue.size() + (FWriting ? 1 : 0);
    }
    if (left == 0) {
        Log("Queue flushed successfully");
    } else {
        Log(fmt::sprintf("Warning: %d items remain in queue after flush", left));
    }
}

TWriteReport TKQXSDao::TakeWriteReport()
{
    TMutexLock guard(FCriticalSection);
    TWriteReport report = std::move(FReport);
    FReport = {};
    return report;
}

void TKQXSDao::StopWriter()
{
    if (!FWriterThread.joinable()) {
        return;
    }
    Log("Stopping writer thread...");
    {
        TMutexLock events(FEventMutex);
        FShutdownEvent = true;
    }
    FEventSignal.notify_all();
    FWriterThread.join();
    FWriterThread = std::jthread();
    Log("Writer thread stopped");
}

TStoredDays ReadStoredDays(TDBConnection& AConnection, TDateValue ANotAfter)
{
    TStoredDays stored;
    try {
        AConnection.Use([&](SQLite::Database& db) {
            SQLite::Statement query(db, SelectDays());
            while (query.executeStep()) {
                const TKQXSRecord record = ReadRow(query);
                const TDateValue day = record.NgayDate;
                if (day == 0) {
                    continue; // not a day: nothing the updater could ask for or skip
                }
                if (day > ANotAfter) {
                    stored.After.push_back(day);
                    continue;
                }
                if (stored.First == 0 || day < stored.First) {
                    stored.First = day;
                }
                // A row without all its prizes (stored by earlier versions from a page that could not be read) is
                // owed like a day without a row.
                if (IsCompleteRecord(record)) {
                    stored.Complete.push_back(day);
                }
            }
        });
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("cannot read RODA: ") + e.what());
    }
    // A table made by another program may hold a day twice, and its rows need not be in date order.
    for (std::vector<TDateValue>* days : {&stored.Complete, &stored.After}) {
        std::sort(days->begin(), days->end());
        days->erase(std::unique(days->begin(), days->end()), days->end());
    }
    return stored;
}

std::vector<TDateValue> OwedDays(const TStoredDays& AStored, TDateValue ALatest)
{
    const TDateValue first = AStored.First != 0 ? AStored.First : TKQXSDao::DefaultStartDate();
    return DrawDaysNotIn(first, ALatest, AStored.Complete);
}

TStoredDays TKQXSDao::ReadStoredDays(TDateValue ANotAfter)
{
    if (!FConnection) {
        throw std::runtime_error("cannot read RODA: Database not connected");
    }
    const TStoredDays stored = morvanel::ReadStoredDays(*FConnection, ANotAfter);
    Log(fmt::sprintf("Stored days: %d whole, %d after %s", stored.Complete.size(), stored.After.size(),
                     FormatShortDate(ANotAfter)));
    return stored;
}

std::vector<TDateValue> TKQXSDao::GetMissingDates(TDateValue AFromDate, TDateValue AToDate)
{
    std::vector<TDateValue> result;
    std::set<std::string> complete;
    try {
        UseConnection([&](SQLite::Database& db) {
            SQLite::Statement query(db, SelectDays(kWhereInRange));
            query.bind(":FromDate", DateToNgayText(AFromDate));
            query.bind(":ToDate", DateToNgayText(AToDate));
            while (query.executeStep()) {
                TKQXSRecord record = ReadRow(query);
                // A row without all its prizes (stored by earlier versions from a page that could not be read)
                // is sought again like a day without a row.
                if (!record.Ngay.empty() && IsCompleteRecord(record)) {
                    complete.insert(std::move(record.Ngay));
                }
            }
        });
        Log(fmt::sprintf("Found %d existing dates in range", complete.size()));
    } catch (const std::exception& e) {
        Log(std::string("Error querying existing dates: ") + e.what());
        throw std::runtime_error(std::string("cannot read RODA: ") + e.what());
    }
    for (TDateValue day = AFromDate; day <= AToDate; day += 1) {
        if (IsDrawDay(day) && complete.count(DateToNgayText(day)) == 0) {
            result.push_back(day);
        }
    }
    Log(fmt::sprintf("Found %d missing dates", result.size()));
    return result;
}

std::optional<TKQXSRecord> TKQXSDao::GetStoredRecord(TDateValue ADate)
{
    try {
        std::optional<TKQXSRecord> result;
        UseConnection([&](SQLite::Database& db) {
            SQLite::Statement query(db, SelectDays(kWhereInRange));
            query.bind(":FromDate", DateToNgayText(ADate));
            query.bind(":ToDate", DateToNgayText(ADate));
            if (query.executeStep()) {
                result = ReadRow(query);
            }
        });
        return result;
    } catch (const std::exception& e) {
        Log(std::string("Error reading stored day: ") + e.what());
        throw std::runtime_error(std::string("cannot read RODA: ") + e.what());
    }
}

} // namespace morvanel

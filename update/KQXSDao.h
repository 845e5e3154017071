#pragma once
// TKQXSDao: the only writer of RODA. Records are queued from any thread and stored by a writer thread of its
// own, the whole queue as one batch in one transaction. It also answers the questions asked before an update:
// which days the store holds whole, which days of a range lack a whole row, and what a stored day holds. Every step is
// traced on the debug channel with "[TKQXSDao] ".

#include "data/DBConnection.h"
#include "data/DateValue.h"
#include "data/KQXSRecord.h"
#include "data/ThreadAnnotations.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace morvanel {

// What the writer did with the records queued since the last TakeWriteReport.
struct TWriteReport
{
    std::vector<std::string> Committed;                      // Ngay texts whose rows were committed
    std::vector<std::pair<std::string, std::string>> Failed; // Ngay text and why its row was not written
};

// What the store holds, as far as the days it owes are concerned, up to a given day (today in Vietnam).
struct TStoredDays
{
    TDateValue First = 0;             // the first stored day not after that day, its row whole or not; 0 when none
    std::vector<TDateValue> Complete; // days not after it whose row holds all 27 prizes in their groups' counts
                                      // and widths: ascending, each once
    std::vector<TDateValue> After;    // stored days after it, ascending, each once: wrong dates, passed over
};

// Reads the day and the prizes of every row. Throws std::runtime_error "cannot read RODA: <why>" when the table
// cannot be read (no such table, a prize column missing, a damaged file), so that an unreadable store is never
// taken for one that lacks nothing.
TStoredDays ReadStoredDays(TDBConnection& AConnection, TDateValue ANotAfter);

// The draw days owed up to ALatest (the latest day whose result is out): every draw day from AStored.First (from
// TKQXSDao::DefaultStartDate when the store holds no day) without a complete row, ascending.
std::vector<TDateValue> OwedDays(const TStoredDays& AStored, TDateValue ALatest);

class TKQXSDao
{
public:
    // The first day of the history: where the owed days start when the store holds no day.
    static TDateValue DefaultStartDate();

    // Keeps the connection (shared, never closed here; may be null, and then every read answers its default and
    // every batch fails and is traced) and starts the writer thread.
    explicit TKQXSDao(std::shared_ptr<TDBConnection> AConnection);

    // Flushes the queue, stops the writer (which ends its batch first) and frees the rest. Records that the
    // writer did not take within the flush's wait stay unwritten.
    ~TKQXSDao();

    TKQXSDao(const TKQXSDao&) = delete;
    TKQXSDao& operator=(const TKQXSDao&) = delete;

    // The clock that tells today's date in Vietnam (a date value; its fraction is ignored): the writer refuses a
    // record of a later day. Set before the first record is queued; Vietnam's clock by default.
    void SetClock(std::function<TDateValue()> AClock) { FClock = std::move(AClock); }

    // Appends a copy of the record and wakes the writer. False (and traced) when appending failed. Any thread. The
    // writer refuses a record of a day after today or of a day without a draw (DrawCalendar.h): it is not written,
    // and the write report names it with the reason.
    bool QueueRecord(const TKQXSRecord& ARecord) EXCLUDES(FCriticalSection, FEventMutex);

    // Wakes the writer and waits, at most 10 seconds, until it has taken every queued record and ended the batch
    // with its commit or rollback, so that TakeWriteReport then tells what became of each record.
    void FlushQueue() EXCLUDES(FCriticalSection, FEventMutex);

    // The records committed and those that failed since the last call, and clears both lists. Records still
    // queued or in a batch are in neither. Any thread.
    TWriteReport TakeWriteReport() EXCLUDES(FCriticalSection);

    // Ends the writer thread and waits for it; a batch in progress ends with its commit or rollback first.
    // Records queued afterwards are never written. Does nothing without a writer thread.
    void StopWriter() EXCLUDES(FEventMutex);

    // ReadStoredDays on this writer's connection. Throws as it does, and "cannot read RODA: Database not
    // connected" without a connection.
    TStoredDays ReadStoredDays(TDateValue ANotAfter);

    // The draw days of [AFromDate, AToDate] without a complete row (no row, or one without all 27 prizes of the
    // right widths), ascending; a day without a draw (Tết, the 2020 pause) is never missing. Empty when
    // AFromDate > AToDate. Throws std::runtime_error "cannot read RODA: <why>" when the rows cannot be read.
    std::vector<TDateValue> GetMissingDates(TDateValue AFromDate, TDateValue AToDate);

    // The stored row of the day, or nothing when there is none. Throws std::runtime_error "cannot read RODA: <why>"
    // when it cannot be read: a day whose stored row is unknown must not be written over.
    std::optional<TKQXSRecord> GetStoredRecord(TDateValue ADate);

private:
    void InitializeWriterThread();
    void WriterLoop() EXCLUDES(FCriticalSection, FEventMutex);
    void WriteBatch() EXCLUDES(FCriticalSection);
    // The queued records, in order; the queue is left empty and the batch under way. Called on the writer thread.
    std::vector<TKQXSRecord> TakeQueue() EXCLUDES(FCriticalSection);
    // Hands over what became of the batch's records and ends the batch. Called on the writer thread.
    void EndBatch(TWriteReport AOutcome) EXCLUDES(FCriticalSection);
    void Log(const std::string& AMessage);

    // Runs f(db) as one use of the connection; throws "Database not connected" without one.
    template <class F> decltype(auto) UseConnection(F&& f);

    std::shared_ptr<TDBConnection> FConnection;
    std::function<TDateValue()> FClock;

    // State below is protected by FCriticalSection. FEventMutex may be taken while it is held, never the other way.
    TMutex FCriticalSection;
    std::deque<TKQXSRecord> FWriteQueue GUARDED_BY(FCriticalSection);
    bool FWriting GUARDED_BY(FCriticalSection) = false; // a batch is between taking the queue and its end
    TWriteReport FReport GUARDED_BY(FCriticalSection);
    // Signalled (under FCriticalSection) when the writer took the queue and when it ended a batch.
    std::condition_variable_any FQueueTaken;

    // The two events share one lock so that the writer can wait for either.
    TMutex FEventMutex;
    std::condition_variable_any FEventSignal;
    bool FWriteEvent GUARDED_BY(FEventMutex) = false;    // auto-reset
    bool FShutdownEvent GUARDED_BY(FEventMutex) = false; // manual-reset

    std::jthread FWriterThread; // not joinable after StopWriter
};

} // namespace morvanel

#pragma once
// TKQXSDao: the only writer of RODA. Records are queued from any thread and stored by a writer thread of its
// own, the whole queue as one batch in one transaction. It also answers the two questions asked before an
// update: the newest stored day, and which days of a range have no row. Every step is traced on the debug
// channel with "[TKQXSDao] ".

#include "data/DBConnection.h"
#include "data/DateValue.h"
#include "data/KQXSRecord.h"
#include "data/ThreadAnnotations.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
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

class TKQXSDao
{
public:
    // The first day of the history: where the missing days start when no complete day is stored.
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

    // The newest day not after ANotAfter whose row holds all 27 prizes in their groups' counts and widths, or 0
    // when there is none or the query fails (traced). A day after ANotAfter (a typo in a stored date) is passed
    // over, so that it cannot hide the days missing before it. Never throws.
    TDateValue GetLastCompleteDate(TDateValue ANotAfter = std::numeric_limits<TDateValue>::max());

    // The stored days after ADay, ascending; empty when there is none or the query fails (traced). Never throws.
    std::vector<TDateValue> GetStoredDaysAfter(TDateValue ADay);

    // The draw days of [AFromDate, AToDate] without a complete row (no row, or one without all 27 prizes of the
    // right widths), ascending; a day without a draw (Tết, the 2020 pause) is never missing. Empty when
    // AFromDate > AToDate or the query fails (traced). Never throws.
    std::vector<TDateValue> GetMissingDates(TDateValue AFromDate, TDateValue AToDate);

    // The stored row of the day, or nothing when there is none or the query fails (traced). Never throws.
    std::optional<TKQXSRecord> GetStoredRecord(TDateValue ADate);

private:
    void InitializeWriterThread();
    void WriterLoop() EXCLUDES(FCriticalSection, FEventMutex);
    void WriteBatch() EXCLUDES(FCriticalSection);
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

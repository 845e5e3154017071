#pragma once
// TKQXSDao: the only writer of RODA. Records are queued from any thread and stored by a writer thread of its
// own, the whole queue as one batch in one transaction. It also answers the two questions asked before an
// update: the newest stored day, and which days of a range have no row. Every step is traced on the debug
// channel with "[TKQXSDao] ".

#include "DBConnection.h"
#include "DateValue.h"
#include "KQXSRecord.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace morvanel {

class TKQXSDao
{
public:
    // The day GetLastUpdateDate answers when nothing (readable) is stored.
    static TDateValue DefaultStartDate();

    // Keeps the connection (shared, never closed here; may be null, and then every read answers its default and
    // every batch fails and is traced) and starts the writer thread.
    explicit TKQXSDao(std::shared_ptr<TDBConnection> AConnection);

    // Flushes the queue, stops the writer (which ends its batch first) and frees the rest. Records that the
    // writer did not take within the flush's wait stay unwritten.
    ~TKQXSDao();

    TKQXSDao(const TKQXSDao&) = delete;
    TKQXSDao& operator=(const TKQXSDao&) = delete;

    // Appends a copy of the record and wakes the writer. False (and traced) when appending failed. Any thread.
    bool QueueRecord(const TKQXSRecord& ARecord);

    // Wakes the writer and waits, at most 10 seconds, until it has taken every queued record. The last batch
    // may still be inside its transaction on return, but it holds the connection's lock from before it took
    // the queue until its commit, so any later use of the connection sees its rows.
    void FlushQueue();

    // The number of records the writer took but could not store since the last call (a failed statement, or a
    // whole batch whose transaction could not start or commit: another program holding RODA.db longer than the
    // busy wait, for instance), counted once a batch in progress has ended. Resets the count. Any thread.
    int TakeUnwrittenCount();

    // Ends the writer thread and waits for it; a batch in progress ends with its commit or rollback first.
    // Records queued afterwards are never written. Does nothing without a writer thread.
    void StopWriter();

    // The newest stored day (MAX(Ngay)), or DefaultStartDate when the table is empty, the text is not a date,
    // or the query fails (each traced). Never throws.
    TDateValue GetLastUpdateDate();

    // The days of [AFromDate, AToDate] without a row, ascending; empty when AFromDate > AToDate or the query
    // fails (traced). Never throws.
    std::vector<TDateValue> GetMissingDates(TDateValue AFromDate, TDateValue AToDate);

private:
    void InitializeWriterThread();
    void PrepareUpsertQuery();
    void WriterLoop();
    void WriteBatch();
    void Log(const std::string& AMessage);

    // Runs f(db) as one use of the connection; throws "Database not connected" without one.
    template <class F> decltype(auto) UseConnection(F&& f);

    std::shared_ptr<TDBConnection> FConnection;
    // The upsert's text, set once; it is compiled inside each batch's use of the connection, so no compiled
    // statement outlives a connection that was closed.
    std::string FQuery;

    std::mutex FCriticalSection;
    std::deque<TKQXSRecord> FWriteQueue; // guarded by FCriticalSection
    std::condition_variable FQueueTaken; // signalled (under FCriticalSection) when the writer took the queue

    // The two events share one lock so that the writer can wait for either.
    std::mutex FEventMutex;
    std::condition_variable FEventSignal;
    bool FWriteEvent = false;    // auto-reset; guarded by FEventMutex
    bool FShutdownEvent = false; // manual-reset; guarded by FEventMutex

    std::atomic<int> FUnwritten{0}; // records taken by the writer and not stored; see TakeUnwrittenCount
    std::jthread FWriterThread; // not joinable after StopWriter
};

} // namespace morvanel

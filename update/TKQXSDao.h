#pragma once

#include "KQXSRecord.h"
#include "SyncEvent.h"

#include <QString>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// The update side's access to the results file.
//
// Writing: QueueRecord only appends to a queue under a short lock; a dedicated
// writer thread takes everything queued at each wake-up and writes it as one
// transaction, on a connection it opens itself (a SQLite connection belongs to
// the thread that opened it).
// Reading: GetLastUpdateDate and GetMissingDates open a connection of their own
// on the calling thread for the duration of the call, so any thread may ask.
class TKQXSDao {
public:
    struct Options {
        // FlushQueue polls up to flushRounds times, flushIntervalMs apart.
        int flushRounds = 100;
        int flushIntervalMs = 100;
        // False: the writer thread starts only at StartWriter (lets a test fill
        // the queue before the first wake-up).
        bool startWriter = true;
    };

    explicit TKQXSDao(QString databasePath);
    TKQXSDao(QString databasePath, Options options);
    ~TKQXSDao();
    TKQXSDao(const TKQXSDao&) = delete;
    TKQXSDao& operator=(const TKQXSDao&) = delete;

    // The newest stored day, or 1 January 2005 when none can be read.
    DayNumber GetLastUpdateDate();
    // True when the record (a copy) was queued for the writer.
    bool QueueRecord(const TKQXSRecord& ARecord);
    // Days from AFromDate to AToDate, both included, without a row; ascending.
    // Empty when the query fails.
    std::vector<DayNumber> GetMissingDates(DayNumber AFromDate, DayNumber AToDate);
    // Wakes the writer and waits, a bounded time, until the queue is written.
    void FlushQueue();
    // Ends the writer thread and waits for it.
    void StopWriter();
    // Starts the writer thread when it is not running.
    void StartWriter();

    int QueuedCount() const;
    static constexpr DayNumber kDefaultStartDate = 38353; // 1 January 2005

private:
    void ProcessWriteQueue();
    void WriteBatch(class KQXSDatabase*& connection, const std::vector<TKQXSRecord>& batch);
    void LogMessage(const QString& message) const;

    const QString m_databasePath;
    const Options m_options;
    mutable std::mutex m_queueLock; // guards m_writeQueue and the taking of a batch
    std::deque<TKQXSRecord> m_writeQueue;
    std::thread m_writerThread;
    SyncEvent m_writeEvent{SyncEvent::Reset::Auto};
    SyncEvent m_shutdownEvent{SyncEvent::Reset::Manual};
    // Set, under m_queueLock, as the writer takes a batch, and cleared when the
    // batch is committed or rolled back: the queue may look empty while its
    // records are still being written.
    std::atomic<bool> m_writing{false};
};

#pragma once

#include "core/KQXSRecord.h"
#include "update/SyncEvent.h"

#include <QHash>
#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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
        // How long a statement waits for a file another program holds locked.
        int busyTimeoutMs = 10000;
        // Receives every failed write as well (the debug output gets it
        // anyway): the coordinator puts it into its log file.
        std::function<void(const QString&)> errorLog;
        // Runs on the writer thread inside an update's transaction, after its
        // days are written and before its days to ask again are: lets a test
        // end the process there.
        std::function<void()> afterDaysWritten;
    };

    // A stored day whose sources now agree on other prizes.
    struct Replacement {
        TKQXSRecord record; // the new prizes
        QString oldPrizes;  // the stored ones, joined by ","
    };
    // All that one update writes, in one transaction: a process that ends at
    // any moment leaves each of its days either stored or still to ask again.
    struct Outcome {
        std::vector<TKQXSRecord> records;      // new days; each, once written, no longer pending
        std::vector<Replacement> replacements; // kept with their old prizes in KQXSReplaced
        std::vector<DayNumber> confirmed;      // stored days the sources agreed with again
        std::vector<DayNumber> noDraw;         // days without a draw; no longer pending
        std::vector<DayNumber> pending;        // asked and not stored: to ask again
        QString when;                          // the update's time, for KQXSReplaced
    };

    explicit TKQXSDao(QString databasePath);
    TKQXSDao(QString databasePath, Options options);
    ~TKQXSDao();
    TKQXSDao(const TKQXSDao&) = delete;
    TKQXSDao& operator=(const TKQXSDao&) = delete;

    // The newest stored day (not after notAfter, when given), or 1 January 2005
    // when none can be read.
    DayNumber GetLastUpdateDate(DayNumber notAfter = 0);
    // The same, but nothing when the file cannot be opened or read (an empty
    // table still gives 1 January 2005).
    std::optional<DayNumber> FindLastUpdateDate(DayNumber notAfter = 0);
    // True when the record (a copy) was queued for the writer.
    bool QueueRecord(const TKQXSRecord& record);
    // Queues the mark of a day without a draw; written with the next batch.
    void QueueNoDraw(DayNumber day);
    // Days from fromDate to toDate, both included, without a row whose 27
    // prizes are all filled and not known to have no draw; ascending. Empty
    // when the query fails.
    std::vector<DayNumber> GetMissingDates(DayNumber fromDate, DayNumber toDate);
    // The same, but nothing when the query fails: for callers that must not
    // take a failed query for "nothing missing".
    // With includeNoDraw, days known to have no draw count as missing too.
    std::optional<std::vector<DayNumber>> FindMissingDates(DayNumber fromDate, DayNumber toDate,
                                                           bool includeNoDraw = false);
    // Days before `before` that an earlier update could not store; nothing
    // when the file cannot be read.
    std::optional<std::vector<DayNumber>> FindPendingDays(DayNumber before);
    // Queues, for the next batch, the days to remember as not stored and the
    // days to forget.
    void QueuePendingChanges(const std::vector<DayNumber>& add,
                             const std::vector<DayNumber>& clear);
    // Queues an update's outcome as one batch: the writer never takes part of it.
    void QueueOutcome(Outcome outcome);
    // Stored days from fromDate to toDate with all 27 prizes, ascending;
    // with unconfirmedOnly, only those no update has confirmed yet. Nothing
    // when the file cannot be read.
    std::optional<std::vector<DayNumber>> FindStoredDays(DayNumber fromDate, DayNumber toDate,
                                                         bool unconfirmedOnly);
    // Every stored day's 27 prizes joined by "," (PrizeKey), by day; nothing
    // when the file cannot be read.
    std::optional<QHash<DayNumber, QString>> StoredPrizeKeys();
    static QString PrizeKey(const TKQXSRecord& record);
    // Wakes the writer and waits, a bounded time, until the queue is written.
    void FlushQueue();
    // Ends the writer thread and waits for it.
    void StopWriter();
    // Starts the writer thread when it is not running.
    void StartWriter();

    int QueuedCount() const;
    static constexpr DayNumber kDefaultStartDate = 38353; // 1 January 2005

private:
    struct Batch {
        std::vector<TKQXSRecord> records;
        std::vector<QString> noDrawDays;
        std::vector<QString> pendingAdd;
        std::vector<QString> pendingClear;
        std::vector<Outcome> outcomes;
        bool empty() const {
            return records.empty() && noDrawDays.empty() && pendingAdd.empty() &&
                   pendingClear.empty() && outcomes.empty();
        }
    };
    void ProcessWriteQueue();
    void WriteBatch(std::unique_ptr<class KQXSDatabase>& connection, const Batch& batch);
    void WriteOutcome(class KQXSDatabase& connection, const Outcome& outcome) const;
    void LogMessage(const QString& message) const;
    // A failed write: debug output and the error log.
    void LogError(const QString& message) const;
    int PendingCountLocked() const;

    const QString m_databasePath;
    const Options m_options;
    mutable std::mutex m_queueLock; // guards m_writeQueue and the taking of a batch
    std::deque<TKQXSRecord> m_writeQueue;
    std::vector<QString> m_noDrawQueue;
    std::vector<QString> m_pendingAddQueue;
    std::vector<QString> m_pendingClearQueue;
    std::vector<Outcome> m_outcomeQueue;
    std::thread m_writerThread;
    SyncEvent m_writeEvent{SyncEvent::Reset::Auto};
    SyncEvent m_shutdownEvent{SyncEvent::Reset::Manual};
    // Set, under m_queueLock, as the writer takes a batch, and cleared when the
    // batch is committed or rolled back: the queue may look empty while its
    // records are still being written.
    std::atomic<bool> m_writing{false};
};

/*
 * Stores drawn days in the results file from a writer thread of its own and answers questions
 * about which days it holds. The queueing methods append to five lists under one lock and wake the
 * writer, which takes all the lists at once and writes them as one transaction on a connection it
 * keeps open. The queries use neither the queue nor that connection: each opens its own on the
 * calling thread, so they see what is in the file and not what is still queued. A failed query
 * yields nullopt, distinct from an empty answer. FlushQueue has to come before StopWriter, because
 * a stopping writer leaves the queue as it is.
 */
#include "update/TKQXSDao.h"

#include "core/KQXSDatabase.h"
#include "core/KqxsError.h"
#include "update/UpdateLog.h"

#include <QSet>
#include <algorithm>
#include <memory>

TKQXSDao::TKQXSDao(QString databasePath) : TKQXSDao(std::move(databasePath), Options{}) {}

TKQXSDao::TKQXSDao(QString databasePath, Options options)
    : m_databasePath(std::move(databasePath)), m_options(options) {
    // The statement itself is prepared once on the writer's own connection, at
    // its first batch, and reused for every record after that.
    LogMessage(QStringLiteral("Upsert query prepared"));
    // Without startWriter the queueing methods only fill their lists, and nothing is written until
    // StartWriter runs.
    if (m_options.startWriter)
        StartWriter();
    LogMessage(QStringLiteral("TKQXSDao initialized with dedicated writer thread"));
}

TKQXSDao::~TKQXSDao() {
    LogMessage(QStringLiteral("TKQXSDao destroying..."));
    // Waits for the queue first: once the shutdown event is set, the writer leaves its loop
    // without taking another batch.
    FlushQueue();
    StopWriter();
    LogMessage(QStringLiteral("TKQXSDao destroyed"));
}

void TKQXSDao::LogMessage(const QString& message) const {
    LogDebugLine(QStringLiteral("[TKQXSDao] ") + message);
}

// Runs on the writer thread for write errors and on the calling thread for query errors, so the
// errorLog handler must cope with both.
void TKQXSDao::LogError(const QString& message) const {
    LogMessage(message);
    if (m_options.errorLog)
        m_options.errorLog(message);
}

void TKQXSDao::StartWriter() {
    // A thread whose function has returned still counts as joinable, so a new writer can start
    // only after StopWriter has joined the old one.
    if (m_writerThread.joinable())
        return;
    // StopWriter leaves this event set; without the reset a writer started again would end at its
    // first loop check.
    m_shutdownEvent.reset();
    m_writerThread = std::thread([this] { ProcessWriteQueue(); });
    LogMessage(QStringLiteral("Database writer thread started"));
}

void TKQXSDao::ProcessWriteQueue() {
    LogMessage(QStringLiteral("Writer thread started processing queue"));
    // Opened on this thread at the first batch and closed before it ends.
    std::unique_ptr<KQXSDatabase> connection;
    try {
        while (!m_shutdownEvent.isSet()) {
            // The time-out only leads back to the shutdown check; a batch is taken solely after a
            // wake.
            if (!m_writeEvent.wait(std::chrono::milliseconds(1000)))
                continue;
            // StopWriter wakes the writer too, so that closing does not wait
            // out the rest of the second; what is still queued then stays queued.
            if (m_shutdownEvent.isSet())
                break;
            Batch batch;
            {
                // The lock covers only the taking of the lists. WriteBatch runs without it, so
                // callers can go on queueing while the file is slow or busy.
                std::lock_guard<std::mutex> guard(m_queueLock);
                batch.records.assign(std::make_move_iterator(m_writeQueue.begin()),
                                     std::make_move_iterator(m_writeQueue.end()));
                m_writeQueue.clear();
                batch.noDrawDays.swap(m_noDrawQueue);
                batch.pendingAdd.swap(m_pendingAddQueue);
                batch.pendingClear.swap(m_pendingClearQueue);
                batch.outcomes.swap(m_outcomeQueue);
                // Set under the same lock that empties the lists, so that FlushQueue sees the work
                // either as queued or as being written. Set after the lock, there would be a
                // moment when both look finished and the flush would return before the commit.
                if (!batch.empty())
                    m_writing = true;
            }
            // A wake need not mean work: FlushQueue sets the event even when nothing is queued.
            if (batch.empty())
                continue;
            WriteBatch(connection, batch);
            // Cleared only after WriteBatch has committed or rolled back, which is what FlushQueue
            // waits for.
            m_writing = false;
        }
    } catch (const std::exception& e) {
        m_writing = false;
        LogError(QStringLiteral("Writer thread error: ") + ErrorMessage(e));
    }
    connection.reset();
    LogMessage(QStringLiteral("Writer thread finished"));
}

// Errors have two levels. One day's failure is caught around that day and the transaction goes on;
// a failure to open, begin or commit ends the whole batch and rolls it back, and the batch is not
// queued again here. If opening fails, connection stays null and the next batch tries to open it
// again.
void TKQXSDao::WriteBatch(std::unique_ptr<KQXSDatabase>& connection, const Batch& batch) {
    try {
        if (!connection)
            connection = std::make_unique<KQXSDatabase>(
                m_databasePath, KQXSDatabase::OpenMode::ExistingFile, m_options.busyTimeoutMs);
        // Counts only records from QueueRecord. Five of them with one failing log 4, while a batch
        // holding a single outcome of ten records logs 0.
        int count = 0;
        connection->beginWriteTransaction();
        // Each day on its own: one that fails is logged and the rest go on.
        // Failing the lists of days to ask again loses nothing stored: a day
        // wrongly left out is still asked for while it lies after the newest
        // stored day.
        const auto eachDay = [&](const std::vector<QString>& days, auto mark, const char* what) {
            for (const QString& day : days) {
                try {
                    ((*connection).*mark)(day);
                } catch (const std::exception& e) {
                    LogError(QStringLiteral("Error %1 for %2: %3")
                                 .arg(QLatin1String(what), day, ErrorMessage(e)));
                }
            }
        };
        eachDay(batch.noDrawDays, &KQXSDatabase::markNoDraw, "marking a day without a draw");
        // Clearing comes before adding, so a day found in both lists of one batch ends up kept to
        // ask again.
        eachDay(batch.pendingClear, &KQXSDatabase::clearPending, "clearing a day to ask again");
        eachDay(batch.pendingAdd, &KQXSDatabase::markPending, "keeping a day to ask again");
        for (const TKQXSRecord& record : batch.records) {
            try {
                connection->upsert(record);
                ++count;
            } catch (const std::exception& e) {
                LogError(QStringLiteral("Error inserting record for %1: %2")
                             .arg(record.Ngay, ErrorMessage(e)));
            }
        }
        for (const Outcome& outcome : batch.outcomes)
            WriteOutcome(*connection, outcome);
        connection->commit();
        LogMessage(QStringLiteral("Successfully processed %1 records in batch").arg(count));
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Transaction error: ") + ErrorMessage(e));
        try {
            // When the opening itself failed there is nothing to roll back; the throw goes to the
            // inner catch, which logs it beside the first error.
            if (!connection || !connection->isOpen())
                throw KqxsError(QStringLiteral("no open connection"));
            connection->rollback();
            LogMessage(QStringLiteral("Transaction rolled back"));
        } catch (const std::exception& rollbackError) {
            LogError(QStringLiteral("Rollback error: ") + ErrorMessage(rollbackError));
        }
    }
}

// Writes one outcome inside the transaction WriteBatch has begun. The rows come first, because
// whether a day is cleared from the days to ask again or kept among them depends on whether its
// row went in.
void TKQXSDao::WriteOutcome(KQXSDatabase& connection, const Outcome& outcome) const {
    // As the other lists of a batch: each day on its own, so that one that
    // fails is logged and the rest go on. A day whose row fails stays to ask
    // again.
    const auto each = [this](const QString& day, const char* what, const auto& write) {
        try {
            write();
            return true;
        } catch (const std::exception& e) {
            LogError(QStringLiteral("Error %1 for %2: %3")
                         .arg(QLatin1String(what), day, ErrorMessage(e)));
            return false;
        }
    };
    // With records for three days of which the second fails, this holds the second day alone: the
    // first and third are then cleared from the days to ask again, and the second is marked as
    // one.
    std::vector<QString> notWritten;
    for (const TKQXSRecord& record : outcome.records)
        if (!each(record.Ngay, "inserting the record", [&] { connection.upsert(record); }))
            notWritten.push_back(record.Ngay);
    for (const Replacement& r : outcome.replacements)
        each(r.record.Ngay, "replacing the record",
             [&] { connection.replaceDay(r.record, r.oldPrizes, outcome.when); });
    // Runs on the writer thread with the transaction still open, once for each outcome, after its
    // rows and before its lists of days. An exception from it is not caught here: it reaches
    // WriteBatch and rolls back the whole batch.
    if (m_options.afterDaysWritten)
        m_options.afterDaysWritten();
    for (const TKQXSRecord& record : outcome.records)
        if (std::find(notWritten.begin(), notWritten.end(), record.Ngay) == notWritten.end())
            each(record.Ngay, "clearing a day to ask again",
                 [&] { connection.clearPending(record.Ngay); });
    for (const QString& day : notWritten)
        each(day, "keeping a day to ask again", [&] { connection.markPending(day); });
    // Follows the clearing above, so a day that is both among the records and pending stays to ask
    // again.
    for (DayNumber day : outcome.pending)
        each(FormatNgayText(day), "keeping a day to ask again",
             [&] { connection.markPending(FormatNgayText(day)); });
    for (DayNumber day : outcome.noDraw)
        each(FormatNgayText(day), "marking a day without a draw", [&] {
            // Both steps share one guarded call: if the marking throws, the clearing is skipped
            // and the day is still asked for.
            connection.markNoDraw(FormatNgayText(day));
            connection.clearPending(FormatNgayText(day));
        });
    for (DayNumber day : outcome.confirmed)
        each(FormatNgayText(day), "confirming a day",
             [&] { connection.markConfirmed(FormatNgayText(day)); });
}

// An outcome is queued as a single element, so its rows and its lists of days fall into the same
// batch and are committed or rolled back together.
void TKQXSDao::QueueOutcome(Outcome outcome) {
    std::lock_guard<std::mutex> guard(m_queueLock);
    m_outcomeQueue.push_back(std::move(outcome));
    m_writeEvent.set();
}

// True means queued, not stored: a later write error is only logged by the writer. False means the
// record could not be added to the queue.
bool TKQXSDao::QueueRecord(const TKQXSRecord& record) {
    std::lock_guard<std::mutex> guard(m_queueLock);
    try {
        m_writeQueue.push_back(record);
        m_writeEvent.set();
        LogMessage(QStringLiteral("Record queued for %1 (queue size: %2)")
                       .arg(record.Ngay)
                       .arg(m_writeQueue.size()));
        return true;
    } catch (const std::exception& e) {
        LogMessage(QStringLiteral("Error queuing record: ") + ErrorMessage(e));
        return false;
    }
}

void TKQXSDao::QueueNoDraw(DayNumber day) {
    std::lock_guard<std::mutex> guard(m_queueLock);
    m_noDrawQueue.push_back(FormatNgayText(day));
    m_writeEvent.set();
}

void TKQXSDao::QueuePendingChanges(const std::vector<DayNumber>& add,
                                   const std::vector<DayNumber>& clear) {
    // Both lists are filled under one lock, so the writer cannot take the additions without the
    // clearings that belong to them.
    std::lock_guard<std::mutex> guard(m_queueLock);
    for (DayNumber day : add)
        m_pendingAddQueue.push_back(FormatNgayText(day));
    for (DayNumber day : clear)
        m_pendingClearQueue.push_back(FormatNgayText(day));
    m_writeEvent.set();
}

// The caller must hold m_queueLock, which is not recursive; that is why FlushQueue calls this and
// not QueuedCount inside its locked block. An outcome counts as one item however many days it
// carries: two records and one outcome of thirty days give 3.
int TKQXSDao::PendingCountLocked() const {
    return static_cast<int>(m_writeQueue.size() + m_noDrawQueue.size() + m_pendingAddQueue.size() +
                            m_pendingClearQueue.size() + m_outcomeQueue.size());
}

int TKQXSDao::QueuedCount() const {
    std::lock_guard<std::mutex> guard(m_queueLock);
    return PendingCountLocked();
}

// Gives the default start date for a failed read as well as for a file without days;
// FindLastUpdateDate tells the two apart.
DayNumber TKQXSDao::GetLastUpdateDate(DayNumber notAfter) {
    return FindLastUpdateDate(notAfter).value_or(kDefaultStartDate);
}

// Only an exception yields nullopt. A file that can be read but has no day, or whose newest day is
// not a valid date, yields kDefaultStartDate.
std::optional<DayNumber> TKQXSDao::FindLastUpdateDate(DayNumber notAfter) {
    try {
        KQXSDatabase connection(m_databasePath, KQXSDatabase::OpenMode::ExistingFile,
                                m_options.busyTimeoutMs);
        const QVariant lastDate =
            connection.lastStoredDay(notAfter > 0 ? FormatNgayText(notAfter) : QString());
        if (lastDate.isNull()) {
            LogMessage(QStringLiteral("No previous data found, using default start date"));
            return kDefaultStartDate;
        }
        const QString text = lastDate.toString();
        if (text.isEmpty())
            return kDefaultStartDate;
        // Checks the shape alone, so that the log can tell a text without three parts from one
        // that has them but is no date.
        const QStringList parts = text.trimmed().split(QLatin1Char('-'));
        if (parts.size() != 3) {
            LogMessage(QStringLiteral("Invalid date format in database: ") + text);
            return kDefaultStartDate;
        }
        const DayNumber day = ParseNgayText(text);
        if (day == 0) {
            LogMessage(
                QStringLiteral("Error parsing last date \"%1\": not a valid date").arg(text));
            return kDefaultStartDate;
        }
        LogMessage(QStringLiteral("Last update date found: ") + LogDateText(day));
        return day;
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Error querying last update date: ") + ErrorMessage(e));
        return std::nullopt;
    }
}

// An empty result may also mean that the file could not be read; FindMissingDates keeps that case
// apart.
std::vector<DayNumber> TKQXSDao::GetMissingDates(DayNumber fromDate, DayNumber toDate) {
    return FindMissingDates(fromDate, toDate).value_or(std::vector<DayNumber>{});
}

// The bound is exclusive: the query ends at before - 1. Texts that do not parse as a day are
// skipped.
std::optional<std::vector<DayNumber>> TKQXSDao::FindPendingDays(DayNumber before) {
    try {
        KQXSDatabase connection(m_databasePath, KQXSDatabase::OpenMode::ExistingFile,
                                m_options.busyTimeoutMs);
        std::vector<DayNumber> days;
        for (const QString& text : connection.pendingDaysBetween(FormatNgayText(kDefaultStartDate),
                                                                 FormatNgayText(before - 1)))
            if (const DayNumber day = ParseNgayText(text); day != 0)
                days.push_back(day);
        if (!days.empty())
            LogMessage(QStringLiteral("Found %1 days to ask again").arg(days.size()));
        return days;
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Error querying the days to ask again: ") + ErrorMessage(e));
        return std::nullopt;
    }
}

// Gathers the days to leave out as texts, then walks the range. From the 10th to the 14th, with
// the 10th and 12th stored and the 13th known to have no draw, it returns the 11th and 14th;
// includeNoDraw adds the 13th. A fromDate after toDate gives an empty list.
std::optional<std::vector<DayNumber>>
TKQXSDao::FindMissingDates(DayNumber fromDate, DayNumber toDate, bool includeNoDraw) {
    QSet<QString> existing;
    try {
        KQXSDatabase connection(m_databasePath, KQXSDatabase::OpenMode::ExistingFile,
                                m_options.busyTimeoutMs);
        const QString from = FormatNgayText(fromDate);
        const QString to = FormatNgayText(toDate);
        // A row with an empty prize is no stored draw: fetched again, it is
        // replaced by the whole day.
        for (const QString& day : connection.completeDaysBetween(from, to))
            if (!day.isEmpty())
                existing.insert(day);
        LogMessage(QStringLiteral("Found %1 existing dates in range").arg(existing.size()));
        const QStringList noDraw =
            includeNoDraw ? QStringList() : connection.noDrawDaysBetween(from, to);
        if (!noDraw.isEmpty())
            LogMessage(QStringLiteral("Found %1 days without a draw in range").arg(noDraw.size()));
        for (const QString& day : noDraw)
            existing.insert(day);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Error querying existing dates: ") + ErrorMessage(e));
        return std::nullopt;
    }
    std::vector<DayNumber> missing;
    // Days are matched by text, so a returned day counts as present only if it is written exactly
    // as FormatNgayText writes it.
    for (DayNumber d = fromDate; d <= toDate; ++d)
        if (!existing.contains(FormatNgayText(d)))
            missing.push_back(d);
    LogMessage(QStringLiteral("Found %1 missing dates").arg(missing.size()));
    return missing;
}

// The comma after each prize keeps different splits apart: "1" and "23" give "1,23,", while "12"
// and "3" give "12,3,". The order of the prizes counts too.
QString TKQXSDao::PrizeKey(const TKQXSRecord& record) {
    QString key;
    for (const QString& prize : record.Prizes)
        key += prize + QLatin1Char(',');
    return key;
}

std::optional<QHash<DayNumber, QString>> TKQXSDao::StoredPrizeKeys() {
    try {
        KQXSDatabase connection(m_databasePath, KQXSDatabase::OpenMode::ExistingFile,
                                m_options.busyTimeoutMs);
        std::vector<TKQXSRecord> stored;
        connection.loadAll(stored);
        QHash<DayNumber, QString> keys;
        keys.reserve(static_cast<qsizetype>(stored.size()));
        // Rows whose day does not parse are left out; should two rows parse to the same day, the
        // later one read replaces the earlier key.
        for (const TKQXSRecord& record : stored)
            if (const DayNumber day = ParseNgayText(record.Ngay); day != 0)
                keys.insert(day, PrizeKey(record));
        return keys;
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Error reading stored days: ") + ErrorMessage(e));
        return std::nullopt;
    }
}

std::optional<std::vector<DayNumber>> TKQXSDao::FindStoredDays(DayNumber fromDate, DayNumber toDate,
                                                               bool unconfirmedOnly) {
    try {
        KQXSDatabase connection(m_databasePath, KQXSDatabase::OpenMode::ExistingFile,
                                m_options.busyTimeoutMs);
        const QString from = FormatNgayText(fromDate);
        const QString to = FormatNgayText(toDate);
        // Stays empty unless unconfirmedOnly is set, so the test below then lets every complete
        // day through.
        QSet<QString> confirmed;
        if (unconfirmedOnly)
            for (const QString& day : connection.confirmedDaysBetween(from, to))
                confirmed.insert(day);
        std::vector<DayNumber> days;
        for (const QString& text : connection.completeDaysBetween(from, to))
            if (const DayNumber day = ParseNgayText(text); day != 0 && !confirmed.contains(text))
                days.push_back(day);
        std::sort(days.begin(), days.end());
        return days;
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Error querying stored days: ") + ErrorMessage(e));
        return std::nullopt;
    }
}

// Waits by polling and gives up after a limited number of rounds, so it can return with items
// still queued, for instance when no writer runs.
void TKQXSDao::FlushQueue() {
    LogMessage(QStringLiteral("Flushing write queue..."));
    m_writeEvent.set();
    // A batch the writer has taken may wait the busy time-out for a file
    // another program holds, and then commit: the caller's report must come
    // after that commit, so such a batch is waited for that much longer.
    const int interval = std::max(1, m_options.flushIntervalMs);
    // Rounds up so that the extra rounds cover the whole busy time-out: 250 ms at an interval of
    // 100 gives (250 + 99) / 100 = 3 rounds. The interval is at least 1, which also keeps this
    // division from dividing by zero.
    const int extraRounds = (std::max(0, m_options.busyTimeoutMs) + interval - 1) / interval;
    int round = 0;
    while (true) {
        bool writing = false;
        {
            std::lock_guard<std::mutex> guard(m_queueLock);
            writing = m_writing;
            if (PendingCountLocked() == 0 && !writing)
                break;
        }
        // The limit is worked out anew each round. With flushRounds at 50 and 3 extra rounds, the
        // wait lasts up to 53 rounds while a batch is being written, but ends at 50 if items are
        // merely queued.
        if (round >= m_options.flushRounds + (writing ? extraRounds : 0))
            break;
        ++round;
        std::this_thread::sleep_for(std::chrono::milliseconds(interval));
    }
    const int left = QueuedCount();
    if (left == 0)
        LogMessage(QStringLiteral("Queue flushed successfully"));
    else
        LogMessage(QStringLiteral("Warning: %1 items remain in queue after flush").arg(left));
}

void TKQXSDao::StopWriter() {
    if (!m_writerThread.joinable())
        return;
    LogMessage(QStringLiteral("Stopping writer thread..."));
    // Set before the wake, so that a writer roused by the next line already sees the shutdown and
    // does not start on another batch. A batch already being written is finished first, and the
    // join waits for it.
    m_shutdownEvent.set();
    m_writeEvent.set();
    m_writerThread.join();
    LogMessage(QStringLiteral("Writer thread stopped"));
}

#include "TKQXSDao.h"

#include "KQXSDatabase.h"
#include "KqxsError.h"
#include "UpdateLog.h"

#include <QSet>
#include <memory>

TKQXSDao::TKQXSDao(QString databasePath) : TKQXSDao(std::move(databasePath), Options{}) {}

TKQXSDao::TKQXSDao(QString databasePath, Options options)
    : m_databasePath(std::move(databasePath)), m_options(options) {
    // The statement itself is prepared once on the writer's own connection, at
    // its first batch, and reused for every record after that.
    LogMessage(QStringLiteral("Upsert query prepared"));
    if (m_options.startWriter)
        StartWriter();
    LogMessage(QStringLiteral("TKQXSDao initialized with dedicated writer thread"));
}

TKQXSDao::~TKQXSDao() {
    LogMessage(QStringLiteral("TKQXSDao destroying..."));
    FlushQueue();
    StopWriter();
    LogMessage(QStringLiteral("TKQXSDao destroyed"));
}

void TKQXSDao::LogMessage(const QString& message) const {
    LogDebugLine(QStringLiteral("[TKQXSDao] ") + message);
}

void TKQXSDao::StartWriter() {
    if (m_writerThread.joinable())
        return;
    m_shutdownEvent.reset();
    m_writerThread = std::thread([this] { ProcessWriteQueue(); });
    LogMessage(QStringLiteral("Database writer thread started"));
}

void TKQXSDao::ProcessWriteQueue() {
    LogMessage(QStringLiteral("Writer thread started processing queue"));
    // Opened on this thread at the first batch and closed before it ends.
    KQXSDatabase* connection = nullptr;
    try {
        while (!m_shutdownEvent.isSet()) {
            if (!m_writeEvent.wait(std::chrono::milliseconds(1000)))
                continue;
            // StopWriter wakes the writer too, so that closing does not wait
            // out the rest of the second; what is still queued then stays queued.
            if (m_shutdownEvent.isSet())
                break;
            std::vector<TKQXSRecord> batch;
            {
                std::lock_guard<std::mutex> guard(m_queueLock);
                batch.assign(std::make_move_iterator(m_writeQueue.begin()),
                             std::make_move_iterator(m_writeQueue.end()));
                m_writeQueue.clear();
                if (!batch.empty())
                    m_writing = true;
            }
            if (batch.empty())
                continue;
            WriteBatch(connection, batch);
            m_writing = false;
        }
    } catch (const std::exception& e) {
        m_writing = false;
        LogMessage(QStringLiteral("Writer thread error: ") + ErrorMessage(e));
    }
    delete connection;
    LogMessage(QStringLiteral("Writer thread finished"));
}

void TKQXSDao::WriteBatch(KQXSDatabase*& connection, const std::vector<TKQXSRecord>& batch) {
    try {
        if (!connection)
            connection = new KQXSDatabase(m_databasePath);
        int count = 0;
        connection->beginTransaction();
        for (const TKQXSRecord& record : batch) {
            try {
                connection->upsert(record);
                ++count;
            } catch (const std::exception& e) {
                LogMessage(QStringLiteral("Error inserting record for %1: %2")
                               .arg(record.Ngay, ErrorMessage(e)));
            }
        }
        connection->commit();
        LogMessage(QStringLiteral("Successfully processed %1 records in batch").arg(count));
    } catch (const std::exception& e) {
        LogMessage(QStringLiteral("Transaction error: ") + ErrorMessage(e));
        try {
            if (!connection || !connection->isOpen())
                throw KqxsError(QStringLiteral("no open connection"));
            connection->rollback();
            LogMessage(QStringLiteral("Transaction rolled back"));
        } catch (const std::exception& rollbackError) {
            LogMessage(QStringLiteral("Rollback error: ") + ErrorMessage(rollbackError));
        }
    }
}

bool TKQXSDao::QueueRecord(const TKQXSRecord& ARecord) {
    std::lock_guard<std::mutex> guard(m_queueLock);
    try {
        m_writeQueue.push_back(ARecord);
        m_writeEvent.set();
        LogMessage(QStringLiteral("Record queued for %1 (queue size: %2)")
                       .arg(ARecord.Ngay)
                       .arg(m_writeQueue.size()));
        return true;
    } catch (const std::exception& e) {
        LogMessage(QStringLiteral("Error queuing record: ") + ErrorMessage(e));
        return false;
    }
}

int TKQXSDao::QueuedCount() const {
    std::lock_guard<std::mutex> guard(m_queueLock);
    return static_cast<int>(m_writeQueue.size());
}

DayNumber TKQXSDao::GetLastUpdateDate() {
    try {
        KQXSDatabase connection(m_databasePath);
        const QVariant lastDate = connection.lastStoredDay();
        if (lastDate.isNull()) {
            LogMessage(QStringLiteral("No previous data found, using default start date"));
            return kDefaultStartDate;
        }
        const QString text = lastDate.toString();
        if (text.isEmpty())
            return kDefaultStartDate;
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
        LogMessage(QStringLiteral("Error querying last update date: ") + ErrorMessage(e));
        return kDefaultStartDate;
    }
}

std::vector<DayNumber> TKQXSDao::GetMissingDates(DayNumber AFromDate, DayNumber AToDate) {
    QSet<QString> existing;
    try {
        KQXSDatabase connection(m_databasePath);
        const QStringList stored =
            connection.storedDaysBetween(FormatNgayText(AFromDate), FormatNgayText(AToDate));
        for (const QString& day : stored)
            if (!day.isEmpty())
                existing.insert(day);
        LogMessage(QStringLiteral("Found %1 existing dates in range").arg(existing.size()));
    } catch (const std::exception& e) {
        LogMessage(QStringLiteral("Error querying existing dates: ") + ErrorMessage(e));
        return {};
    }
    std::vector<DayNumber> missing;
    for (DayNumber d = AFromDate; d <= AToDate; ++d)
        if (!existing.contains(FormatNgayText(d)))
            missing.push_back(d);
    LogMessage(QStringLiteral("Found %1 missing dates").arg(missing.size()));
    return missing;
}

void TKQXSDao::FlushQueue() {
    LogMessage(QStringLiteral("Flushing write queue..."));
    m_writeEvent.set();
    for (int round = 0; round < m_options.flushRounds; ++round) {
        {
            std::lock_guard<std::mutex> guard(m_queueLock);
            if (m_writeQueue.empty() && !m_writing)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(m_options.flushIntervalMs));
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
    m_shutdownEvent.set();
    m_writeEvent.set();
    m_writerThread.join();
    LogMessage(QStringLiteral("Writer thread stopped"));
}

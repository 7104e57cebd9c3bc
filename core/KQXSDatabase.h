#pragma once

#include "core/KQXSRecord.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class QSqlQuery;

// One connection to the results file and every statement the program runs on it.
//
// A Qt SQLite connection may only be used by the thread that opened it, so every
// thread that touches the file owns its own KQXSDatabase on the same path. SQLite's
// file locking keeps their uses apart: a statement or a batch transaction runs to
// its end before another connection may write, and a busy connection waits (busy
// timeout) instead of failing.
//
// Methods throw KqxsError with the driver's message on failure.
class KQXSDatabase {
public:
    enum class OpenMode {
        ExistingFile,   // the program's own use: never create the file
        CreateIfMissing // tools and tests that make a fresh file with the KQXS table
    };

    static constexpr int kDefaultBusyTimeoutMs = 10000;

    explicit KQXSDatabase(QString path, OpenMode mode = OpenMode::ExistingFile,
                          int busyTimeoutMs = kDefaultBusyTimeoutMs);
    ~KQXSDatabase();
    KQXSDatabase(const KQXSDatabase&) = delete;
    KQXSDatabase& operator=(const KQXSDatabase&) = delete;

    // The statement that creates the KQXS table of a fresh file.
    static QString createTableSql();

    const QString& path() const { return m_path; }
    // Opens the connection; an existing file must keep one row per day. A
    // KQXS table without a unique rule on Ngay (a copy made with CREATE TABLE
    // ... AS SELECT) would take a day twice at the next upsert: it gets the
    // unique index when no day is stored twice (said once with qInfo; a
    // read-only file is read as it is), and is refused otherwise.
    void open();
    void close();
    bool isOpen() const;

    // "SELECT * FROM KQXS ORDER BY Ngay", appending to out row by row so that the
    // rows read before a failure stay in out.
    void loadAll(std::vector<TKQXSRecord>& out);
    // "SELECT MAX(Ngay) as LastDate FROM KQXS": a null QVariant for an empty table.
    // With a day text, only the days up to it count: a day stored after today
    // must not hide the days missing before it.
    QVariant lastStoredDay(const QString& notAfter = {});
    // Stored Ngay texts between the two day texts, both included.
    QStringList storedDaysBetween(const QString& fromDate, const QString& toDate);
    // The same, leaving out days with an empty prize: rows an earlier version
    // stored from an incomplete page, which the statistics do not use either.
    QStringList completeDaysBetween(const QString& fromDate, const QString& toDate);

    // Days known to have no draw (every results source answered "not found")
    // between the two day texts, both included. They live in a table of their
    // own, KQXSNoDraw, beside KQXS, made at the first mark; none without it.
    QStringList noDrawDaysBetween(const QString& fromDate, const QString& toDate);
    void markNoDraw(const QString& ngay);

    // Days an update asked for and could not store, kept in KQXSPending (made
    // at the first mark) so that the next update asks for them again however
    // far back they lie; none without the table.
    QStringList pendingDaysBetween(const QString& fromDate, const QString& toDate);
    void markPending(const QString& ngay);
    void clearPending(const QString& ngay);

    // Stored days a later update's sources agreed with again, kept in
    // KQXSConfirmed (made at the first mark): they are not asked again.
    QStringList confirmedDaysBetween(const QString& fromDate, const QString& toDate);
    void markConfirmed(const QString& ngay);
    void clearConfirmed(const QString& ngay);

    // Replaces a stored day whose sources now agree on other prizes, keeping
    // the prizes it had in KQXSReplaced (Ngay, OldPrizes, NewPrizes,
    // ReplacedAt; prizes as their 27 texts joined by ","), made when missing.
    // Belongs in the caller's transaction, so that no day is replaced
    // without its trace.
    void replaceDay(const TKQXSRecord& record, const QString& oldPrizes, const QString& when);
    // KQXSReplaced's rows, oldest first: each as its four texts.
    QList<QStringList> replacedDays();

    // SQLite's quick_check: an empty list when the file is sound, else its
    // findings.
    QStringList quickCheck();

    // The upsert of one day, prepared once per connection and bound by name.
    void upsert(const TKQXSRecord& record);
    // All records in one transaction; on any failure nothing is written.
    void upsertAll(const std::vector<TKQXSRecord>& records);

    void beginTransaction();
    // Takes the write lock at once (waiting the busy time-out for it), so that
    // a file another program holds locked fails the batch once instead of
    // making every statement of it wait.
    void beginWriteTransaction();
    void commit();
    void rollback();

private:
    void ensureOpen();
    [[noreturn]] void fail(const QSqlQuery& query) const;

    bool hasTable(const QString& name);
    bool hasUniqueDayIndex();
    // Throws KqxsError "<file> có N dòng cho ngày <day>: hãy giữ lại một dòng
    // rồi thử lại" for the first day stored twice.
    void keepOneRowPerDay();
    // Adds the day to a table of day texts (KQXSNoDraw, KQXSPending), made
    // when missing.
    void markDay(const QString& table, const QString& ngay);
    void clearDay(const QString& table, const QString& ngay);
    // The days of such a table between two day texts; none without the table.
    QStringList markedDaysBetween(const QString& table, const QString& fromDate,
                                  const QString& toDate);
    // Ngay texts of a table between two day texts, both included.
    QStringList daysBetween(const QString& table, const QString& fromDate, const QString& toDate,
                            const QString& condition = {});

    QString m_path;
    OpenMode m_mode;
    int m_busyTimeoutMs;
    QString m_connectionName;
    std::unique_ptr<QSqlQuery> m_upsert;
};

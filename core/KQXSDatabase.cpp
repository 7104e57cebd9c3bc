/*
 * Stores the results, one row per day, in an SQLite file through a named Qt connection. Statements
 * start with ensureOpen(), which opens the file at first use and checks that no day can be stored
 * twice; the upsert relies on that check. Marks on days live in side tables that share the
 * markDay, clearDay and markedDaysBetween helpers, while replaceDay ties a changed day to its
 * trace row. Bulk loading goes around Qt and steps SQLite's own handle of the same connection.
 * Failures leave as KqxsError, and the transaction calls let a caller group several writes.
 */
#include "core/KQXSDatabase.h"

#include "core/KqxsError.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <sqlite3.h>

namespace {

// Qt keeps connections in one process-wide list, and adding a name twice replaces the first
// connection. The atomic counter gives each object its own name even when threads construct them
// together: kqxs-1, then kqxs-2.
QString nextConnectionName() {
    static std::atomic<quint64> counter{0};
    return QStringLiteral("kqxs-%1").arg(++counter);
}

// OR REPLACE deletes the row that clashes on a unique rule and inserts a new one, so without a
// unique rule on Ngay a second save of a day would add a second row. Columns not named here are
// not carried over from the deleted row. The placeholders must stay ":" plus the column name,
// since upsert builds them from kPrizeNames.
const QString kUpsertSql = QStringLiteral(
    "INSERT OR REPLACE INTO KQXS (Ngay, Thu, GDB, G1_1, G2_1, G2_2, G3_1, G3_2, G3_3, G3_4, G3_5, "
    "G3_6, G4_1, G4_2, G4_3, G4_4, G5_1, G5_2, G5_3, G5_4, G5_5, G5_6, G6_1, G6_2, G6_3, G7_1, "
    "G7_2, G7_3, G7_4) VALUES (:Ngay, :Thu, :GDB, :G1_1, :G2_1, :G2_2, :G3_1, :G3_2, :G3_3, "
    ":G3_4, :G3_5, :G3_6, :G4_1, :G4_2, :G4_3, :G4_4, :G5_1, :G5_2, :G5_3, :G5_4, :G5_5, :G5_6, "
    ":G6_1, :G6_2, :G6_3, :G7_1, :G7_2, :G7_3, :G7_4)");

// Values are bound and read as text: a prize 05 must stay 05, and an unknown
// prize is stored as an empty text rather than NULL.
QString textOf(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}
QVariant asText(const QString& s) {
    return s.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(s);
}

} // namespace

// Touches no file: a wrong path shows only at open() or at the first method that needs the
// connection.
KQXSDatabase::KQXSDatabase(QString path, OpenMode mode, int busyTimeoutMs)
    : m_path(std::move(path)), m_mode(mode), m_busyTimeoutMs(busyTimeoutMs),
      m_connectionName(nextConnectionName()) {}

KQXSDatabase::~KQXSDatabase() {
    // The prepared query holds on to the connection, so it must go before the connection is closed
    // and removed; Qt warns about queries still in use otherwise.
    m_upsert.reset();
    if (QSqlDatabase::contains(m_connectionName)) {
        // The handle is a temporary that dies at the end of this statement, so no copy is left
        // when removeDatabase runs. The false keeps Qt from opening a closed connection just to
        // close it.
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

QString KQXSDatabase::createTableSql() {
    // The definition is a Qt resource built into the program, so a binary linked without that
    // resource throws here.
    QFile schema(QStringLiteral(":/kqxs/KQXS.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        throw KqxsError(QStringLiteral("KQXS table definition is missing"));
    return QString::fromUtf8(schema.readAll());
}

void KQXSDatabase::open() {
    if (isOpen())
        return;
    // Asked before db.open(), because SQLite creates a missing file on opening. Afterwards a fresh
    // file could not be told from an old one, and neither the refusal below nor the table creation
    // would work.
    const bool existed = QFile::exists(m_path);
    if (!existed && m_mode == OpenMode::ExistingFile)
        throw KqxsError(QStringLiteral("Không tìm thấy file %1").arg(m_path));
    // close() leaves the connection registered under its name, so opening again reuses it instead
    // of adding the name a second time.
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                          ? QSqlDatabase::database(m_connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(m_path);
    // Connection options take effect only when the connection opens, so this has to stand before
    // db.open(). The time-out is in milliseconds.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
    if (!db.open())
        throw KqxsError(db.lastError().text());
    if (!existed) {
        QSqlQuery create(db);
        if (!create.exec(createTableSql()))
            fail(create);
        return;
    }
    // A file that fails the check must not stay open: isOpen() would then be true, and the next
    // statement would run on it without the check. Closed again, each later try repeats the check
    // and its message.
    try {
        keepOneRowPerDay();
    } catch (...) {
        close();
        throw;
    }
}

void KQXSDatabase::close() {
    // A prepared statement does not outlive its connection; the next upsert after a reopening
    // prepares a new one.
    m_upsert.reset();
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::database(m_connectionName, false).close();
}

bool KQXSDatabase::isOpen() const {
    // The name is looked up first because Qt warns when asked for an unknown connection, which is
    // the normal state before the first open().
    return QSqlDatabase::contains(m_connectionName) &&
           QSqlDatabase::database(m_connectionName, false).isOpen();
}

// Makes close() harmless to later calls, which reopen the file and repeat the one-row-per-day
// check. That check itself calls hasTable, which comes back here, but by then isOpen() is true, so
// there is no recursion.
void KQXSDatabase::ensureOpen() {
    // A statement run on a closed connection opens it again first.
    if (!isOpen())
        open();
}

void KQXSDatabase::fail(const QSqlQuery& query) const {
    const QSqlError error = query.lastError();
    throw KqxsError(error.text().isEmpty() ? QStringLiteral("database error") : error.text());
}

namespace {

// The SQLite handle behind a Qt connection.
sqlite3* sqliteHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    // The cast below is valid only if the variant really holds an sqlite3*, so its type name is
    // compared first; another driver would hand out a different pointer type.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw KqxsError(QStringLiteral("not an SQLite connection"));
    // The pointer is borrowed: Qt's driver owns it and closes it, so it must not be closed here or
    // kept beyond the connection's close().
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    if (!h)
        throw KqxsError(QStringLiteral("database is not open"));
    return h;
}

// Owns one prepared statement of the SQLite API.
class Statement {
public:
    // If preparing fails, the constructor throws and the destructor does not run; nothing leaks,
    // as SQLite leaves the statement pointer null on an error.
    Statement(sqlite3* db, const char* sql) : m_db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            fail();
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return m_stmt; }
    // SQLite keeps only the message of the latest call on the connection, so call this straight
    // after the failing call.
    [[noreturn]] void fail() const { throw KqxsError(QString::fromUtf8(sqlite3_errmsg(m_db))); }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace

// Looks for a full unique index on Ngay alone. SQLite also lists the indexes it makes itself for
// UNIQUE and PRIMARY KEY rules, so a table declared with such a rule passes without a separately
// created index.
bool KQXSDatabase::hasUniqueDayIndex() {
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QSqlQuery indexes(db);
    if (!indexes.exec(QStringLiteral("PRAGMA index_list(KQXS)")))
        fail(indexes);
    while (indexes.next()) {
        const QSqlRecord index = indexes.record();
        // A partial index leaves the days outside its WHERE free to repeat.
        if (index.value(QStringLiteral("unique")).toInt() != 1 ||
            (index.contains(QStringLiteral("partial")) &&
             index.value(QStringLiteral("partial")).toInt() != 0))
            continue;
        QString name = index.value(QStringLiteral("name")).toString();
        QSqlQuery columns(db);
        if (!columns.exec(QStringLiteral("PRAGMA index_info(\"%1\")")
                              .arg(name.replace(QLatin1Char('"'), QStringLiteral("\"\"")))))
            fail(columns);
        QStringList names;
        while (columns.next())
            names.append(columns.value(QStringLiteral("name")).toString());
        // An index over several columns does not count: one on (Ngay, Thu) would still take the
        // same day twice with different Thu texts.
        if (names.size() == 1 && names[0].compare(QLatin1String("Ngay"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void KQXSDatabase::keepOneRowPerDay() {
    // A file without the KQXS table passes here; statements that need the table fail later with
    // SQLite's own message.
    if (!hasTable(QStringLiteral("KQXS")) || hasUniqueDayIndex())
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    const QString name = QFileInfo(m_path).fileName();
    QSqlQuery twice(db);
    // NULL days are left out because a unique index lets NULL repeat, so they would not stop the
    // index from being created. Of several repeated days, the one first in text order is reported.
    if (!twice.exec(QStringLiteral("SELECT Ngay, COUNT(*) FROM KQXS WHERE Ngay IS NOT NULL GROUP "
                                   "BY Ngay HAVING COUNT(*) > 1 ORDER BY Ngay LIMIT 1")))
        fail(twice);
    // Which row of a day is right is for whoever made the copy to say.
    if (twice.next())
        throw KqxsError(
            QStringLiteral("%1 có %2 dòng cho ngày %3: hãy giữ lại một dòng rồi thử lại")
                .arg(name)
                .arg(twice.value(1).toLongLong())
                .arg(textOf(twice.value(0))));
    // Nothing can add a row through a read-only connection, so it reads the
    // file as it is rather than failing for want of the index.
    if (sqlite3_db_readonly(sqliteHandle(db), "main") == 1) {
        qInfo().noquote() << QStringLiteral("%1 has no unique index on KQXS.Ngay and is read-only: "
                                            "opened as it is")
                                 .arg(name);
        return;
    }
    QSqlQuery add(db);
    if (!add.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS KQXS_Ngay ON KQXS (Ngay)")))
        fail(add);
    // IF NOT EXISTS passes over an index of that name that does not keep days unique.
    if (!hasUniqueDayIndex())
        throw KqxsError(QStringLiteral("%1 có chỉ mục KQXS_Ngay cho phép lưu một ngày hai lần: "
                                       "hãy xoá nó rồi thử lại")
                            .arg(name));
    qInfo().noquote() << QStringLiteral(
                             "%1: added the unique index on KQXS.Ngay that keeps one row per day")
                             .arg(name);
}

// Appends without clearing out, so a second call with the same vector adds every day again.
void KQXSDatabase::loadAll(std::vector<TKQXSRecord>& out) {
    ensureOpen();
    // Read through SQLite itself: going through QSqlQuery boxes each of the
    // 30 values of every day in a QVariant, which makes loading a long history
    // several times slower.
    Statement query(sqliteHandle(QSqlDatabase::database(m_connectionName, false)),
                    "SELECT * FROM KQXS ORDER BY Ngay");
    sqlite3_stmt* stmt = query.get();
    // Columns are found by name, ignoring case, so their order in the file does not matter. A
    // missing one gives -1, which reads as an empty text, or as 0 for the ID.
    auto columnIndex = [stmt](const char* name) {
        for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i)
            if (qstricmp(sqlite3_column_name(stmt, i), name) == 0)
                return i;
        return -1;
    };
    const int idCol = columnIndex("ID");
    const int ngayCol = columnIndex("Ngay");
    const int thuCol = columnIndex("Thu");
    std::array<int, kPrizeCount> prizeCols{};
    for (int i = 0; i < kPrizeCount; ++i)
        prizeCols[i] = columnIndex(kPrizeNames[i]);

    // Every value is read as text (a NULL as an empty text), like the stored form.
    auto text = [stmt](int col) {
        if (col < 0)
            return QString();
        // The order matters: sqlite3_column_text may convert the value to UTF-8, and
        // sqlite3_column_bytes then gives the length of that converted text.
        const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
        return chars ? QString::fromUtf8(chars, sqlite3_column_bytes(stmt, col)) : QString();
    };
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        TKQXSRecord r;
        r.ID = idCol < 0 ? 0 : sqlite3_column_int(stmt, idCol);
        r.Ngay = text(ngayCol);
        r.NgayDate = ParseNgayText(r.Ngay);
        r.Thu = text(thuCol);
        for (int i = 0; i < kPrizeCount; ++i)
            r.Prizes[i] = text(prizeCols[i]);
        out.push_back(std::move(r));
    }
    // The loop ends on any code but a row. Only SQLITE_DONE means the table was read to its end; a
    // busy or damaged file stops with another code and must not pass for a short history.
    if (rc != SQLITE_DONE)
        query.fail();
}

// Days are compared as text here and in the range queries, so Ngay texts must sort in date order.
QVariant KQXSDatabase::lastStoredDay(const QString& notAfter) {
    ensureOpen();
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (notAfter.isEmpty()) {
        if (!query.exec(QStringLiteral("SELECT MAX(Ngay) as LastDate FROM KQXS")))
            fail(query);
    } else {
        if (!query.prepare(
                QStringLiteral("SELECT MAX(Ngay) as LastDate FROM KQXS WHERE Ngay <= :ToDate")))
            fail(query);
        query.bindValue(QStringLiteral(":ToDate"), notAfter);
        if (!query.exec())
            fail(query);
    }
    // MAX over no rows still returns one row, holding NULL, so an empty table is caught by the
    // null test below, not by this one.
    if (!query.next())
        return {};
    const QVariant v = query.value(QStringLiteral("LastDate"));
    return v.isNull() ? QVariant() : QVariant(v.toString());
}

// Table and condition are pasted into the SQL, since a placeholder can stand only for a value;
// pass fixed texts from the code, not input. The query has no ORDER BY, so callers must not count
// on the order of the days. A fromDate after toDate gives an empty list.
QStringList KQXSDatabase::daysBetween(const QString& table, const QString& fromDate,
                                      const QString& toDate, const QString& condition) {
    ensureOpen();
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    if (!query.prepare(
            QStringLiteral("SELECT Ngay FROM %1 WHERE Ngay BETWEEN :FromDate AND :ToDate%2")
                .arg(table, condition)))
        fail(query);
    query.bindValue(QStringLiteral(":FromDate"), fromDate);
    query.bindValue(QStringLiteral(":ToDate"), toDate);
    if (!query.exec())
        fail(query);
    QStringList days;
    while (query.next())
        days.append(textOf(query.value(0)));
    return days;
}

QStringList KQXSDatabase::storedDaysBetween(const QString& fromDate, const QString& toDate) {
    return daysBetween(QStringLiteral("KQXS"), fromDate, toDate);
}

QStringList KQXSDatabase::completeDaysBetween(const QString& fromDate, const QString& toDate) {
    // Each prize adds one clause, for G1_1 " AND COALESCE(G1_1, '') <> ''", so that NULL and empty
    // prizes both rule the day out. The leading blank and AND are needed because the text is put
    // right behind the BETWEEN.
    QString everyPrize;
    for (const char* prize : kPrizeNames)
        everyPrize += QStringLiteral(" AND COALESCE(%1, '') <> ''").arg(QLatin1String(prize));
    return daysBetween(QStringLiteral("KQXS"), fromDate, toDate, everyPrize);
}

bool KQXSDatabase::hasTable(const QString& name) {
    ensureOpen();
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.prepare(
            QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = :Name")))
        fail(query);
    query.bindValue(QStringLiteral(":Name"), name);
    if (!query.exec())
        fail(query);
    return query.next();
}

QStringList KQXSDatabase::noDrawDaysBetween(const QString& fromDate, const QString& toDate) {
    return markedDaysBetween(QStringLiteral("KQXSNoDraw"), fromDate, toDate);
}

QStringList KQXSDatabase::markedDaysBetween(const QString& table, const QString& fromDate,
                                            const QString& toDate) {
    // Reading does not create the side table: a file in which no day was ever marked simply has no
    // marked days.
    if (!hasTable(table))
        return {};
    return daysBetween(table, fromDate, toDate);
}

void KQXSDatabase::markNoDraw(const QString& ngay) {
    markDay(QStringLiteral("KQXSNoDraw"), ngay);
}

QStringList KQXSDatabase::pendingDaysBetween(const QString& fromDate, const QString& toDate) {
    return markedDaysBetween(QStringLiteral("KQXSPending"), fromDate, toDate);
}

void KQXSDatabase::markPending(const QString& ngay) {
    markDay(QStringLiteral("KQXSPending"), ngay);
}

// Marking a day twice is harmless: Ngay is the primary key, and OR IGNORE passes over the second
// insert.
void KQXSDatabase::markDay(const QString& table, const QString& ngay) {
    ensureOpen();
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    // A table of its own, so that the KQXS table keeps its layout and every
    // program that reads it sees nothing new.
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Ngay TEXT PRIMARY KEY NOT NULL)")
                        .arg(table)))
        fail(query);
    if (!query.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (Ngay) VALUES (:Ngay)").arg(table)))
        fail(query);
    query.bindValue(QStringLiteral(":Ngay"), ngay);
    if (!query.exec())
        fail(query);
}

void KQXSDatabase::clearPending(const QString& ngay) {
    clearDay(QStringLiteral("KQXSPending"), ngay);
}

// A missing table or an unmarked day is no error, so callers may clear without asking first.
void KQXSDatabase::clearDay(const QString& table, const QString& ngay) {
    if (!hasTable(table))
        return;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.prepare(QStringLiteral("DELETE FROM %1 WHERE Ngay = :Ngay").arg(table)))
        fail(query);
    query.bindValue(QStringLiteral(":Ngay"), ngay);
    if (!query.exec())
        fail(query);
}

QStringList KQXSDatabase::quickCheck() {
    ensureOpen();
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(QStringLiteral("PRAGMA quick_check")))
        fail(query);
    QStringList findings;
    while (query.next())
        findings.append(textOf(query.value(0)));
    // SQLite answers a sound file with the single row "ok", which becomes the empty list. No
    // answer at all is turned into a finding below, so that it cannot be taken for a sound file.
    if (findings == QStringList{QStringLiteral("ok")})
        return {};
    if (findings.isEmpty())
        findings.append(QStringLiteral("quick_check gave no answer"));
    return findings;
}

void KQXSDatabase::upsert(const TKQXSRecord& record) {
    ensureOpen();
    if (!m_upsert) {
        // Kept in a local until prepare succeeds, so a failed prepare does not leave an unusable
        // query in m_upsert for the next call.
        auto q = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connectionName, false));
        if (!q->prepare(kUpsertSql))
            fail(*q);
        m_upsert = std::move(q);
    }
    QSqlQuery& q = *m_upsert;
    q.bindValue(QStringLiteral(":Ngay"), asText(record.Ngay));
    q.bindValue(QStringLiteral(":Thu"), asText(record.Thu));
    // The query is reused from day to day, so every placeholder is bound each time; one left out
    // would keep the previous record's value.
    for (int i = 0; i < kPrizeCount; ++i)
        q.bindValue(QLatin1Char(':') + QLatin1String(kPrizeNames[i]), asText(record.Prizes[i]));
    if (!q.exec())
        fail(q);
}

void KQXSDatabase::upsertAll(const std::vector<TKQXSRecord>& records) {
    // Outside the try: if the transaction cannot start, there is nothing to roll back. SQLite does
    // not nest transactions, so calling this inside an open one fails here.
    beginTransaction();
    try {
        for (const TKQXSRecord& r : records)
            upsert(r);
        commit();
    } catch (...) {
        // A rollback that fails too is swallowed, so that the caller gets the first error, the one
        // that explains the failure.
        try {
            rollback();
        } catch (...) {
        }
        throw;
    }
}

void KQXSDatabase::beginTransaction() {
    ensureOpen();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // Starts a plain BEGIN, which takes no lock until a statement needs one; a lock held elsewhere
    // therefore shows only at a later statement.
    if (!db.transaction())
        throw KqxsError(db.lastError().text());
}

void KQXSDatabase::beginWriteTransaction() {
    ensureOpen();
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        fail(query);
}

// Ends a transaction begun either way. There is no ensureOpen() here or in rollback(), because a
// transaction dies with its connection and a reopened one would have nothing to end.
void KQXSDatabase::commit() {
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.commit())
        throw KqxsError(db.lastError().text());
}

void KQXSDatabase::rollback() {
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.rollback())
        throw KqxsError(db.lastError().text());
}

QStringList KQXSDatabase::confirmedDaysBetween(const QString& fromDate, const QString& toDate) {
    return markedDaysBetween(QStringLiteral("KQXSConfirmed"), fromDate, toDate);
}

void KQXSDatabase::markConfirmed(const QString& ngay) {
    markDay(QStringLiteral("KQXSConfirmed"), ngay);
}

void KQXSDatabase::clearConfirmed(const QString& ngay) {
    clearDay(QStringLiteral("KQXSConfirmed"), ngay);
}

void KQXSDatabase::replaceDay(const TKQXSRecord& record, const QString& oldPrizes,
                              const QString& when) {
    ensureOpen();
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    // Ngay has no unique rule here, so a day replaced twice keeps both traces.
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS KQXSReplaced (Ngay TEXT NOT NULL, "
                                   "OldPrizes TEXT NOT NULL, NewPrizes TEXT NOT NULL, "
                                   "ReplacedAt TEXT NOT NULL)")))
        fail(query);
    if (!query.prepare(QStringLiteral("INSERT INTO KQXSReplaced (Ngay, OldPrizes, NewPrizes, "
                                      "ReplacedAt) VALUES (:Ngay, :OldPrizes, :NewPrizes, :When)")))
        fail(query);
    // Empty prizes keep their place in the joined text: 05, an empty prize and 17 give "05,,17",
    // so a prize can still be found by its position.
    QStringList prizes;
    for (const QString& prize : record.Prizes)
        prizes.append(prize);
    query.bindValue(QStringLiteral(":Ngay"), record.Ngay);
    query.bindValue(QStringLiteral(":OldPrizes"), oldPrizes);
    query.bindValue(QStringLiteral(":NewPrizes"), prizes.join(QLatin1Char(',')));
    query.bindValue(QStringLiteral(":When"), when);
    if (!query.exec())
        fail(query);
    // The trace is written first, so a failure there leaves the day as it was. The confirmation
    // goes last because it vouched for the old prizes; left in place, the new ones would count as
    // already confirmed.
    upsert(record);
    clearConfirmed(record.Ngay);
}

QList<QStringList> KQXSDatabase::replacedDays() {
    ensureOpen();
    QList<QStringList> rows;
    if (!hasTable(QStringLiteral("KQXSReplaced")))
        return rows;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    // SQLite normally gives each new row a higher rowid, so this order is the order of the
    // replacements and does not depend on the ReplacedAt texts.
    if (!query.exec(QStringLiteral(
            "SELECT Ngay, OldPrizes, NewPrizes, ReplacedAt FROM KQXSReplaced ORDER BY rowid")))
        fail(query);
    while (query.next())
        rows.append({textOf(query.value(0)), textOf(query.value(1)), textOf(query.value(2)),
                     textOf(query.value(3))});
    return rows;
}

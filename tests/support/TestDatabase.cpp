/*
 * Creates the temporary results file and writes to it, either as the application does, through
 * KQXSDatabase, or with raw SQL that puts the table into states the application's own calls
 * wouldn't produce. The raw statements all pass through exec, which opens a connection of its own
 * for each and throws KqxsError on failure.
 */
#include "tests/support/TestDatabase.h"

#include "core/KQXSDatabase.h"
#include "core/KqxsError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

TestDatabase::TestDatabase() {
    KQXSDatabase db(path(), KQXSDatabase::OpenMode::CreateIfMissing);
    db.open();
}

void TestDatabase::write(const std::vector<TKQXSRecord>& records) const {
    KQXSDatabase db(path());
    db.upsertAll(records);
}

// lo must not be empty, as its size is the divisor below. With {5, 42} the prizes alternate
// between 12305 and 12342.
TKQXSRecord MakeDay(const QString& ngay, const std::vector<int>& lo) {
    TKQXSRecord r;
    r.Ngay = ngay;
    r.NgayDate = ParseNgayText(ngay);
    r.Thu = GetThuLabel(r.NgayDate);
    for (int i = 0; i < kPrizeCount; ++i)
        r.Prizes[i] = QStringLiteral("123%1").arg(lo[i % lo.size()], 2, 10, QLatin1Char('0'));
    return r;
}

void TestDatabase::refuseDay(const QString& ngay) const {
    exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON KQXS WHEN NEW.Ngay = '%2' "
                        "BEGIN SELECT RAISE(ABORT, 'day refused by test'); END")
             .arg(QString(ngay).remove(QLatin1Char('-')), ngay));
}

void TestDatabase::copyWithoutUniqueRule() const {
    // Copy, drop, rename: the old name must be free before the copy can take it. Dropping the
    // table also drops its triggers, so refuseDay has to come afterwards.
    exec(QStringLiteral("CREATE TABLE KQXS_copy AS SELECT * FROM KQXS"));
    exec(QStringLiteral("DROP TABLE KQXS"));
    exec(QStringLiteral("ALTER TABLE KQXS_copy RENAME TO KQXS"));
}

void TestDatabase::storeAgain(const QString& ngay) const {
    exec(QStringLiteral("INSERT INTO KQXS SELECT * FROM KQXS WHERE Ngay = '%1' LIMIT 1").arg(ngay));
}

void TestDatabase::exec(const QString& sql) const {
    const QString name = QStringLiteral("test-exec");
    {
        // The inner scope destroys the query and the connection handle before removeDatabase,
        // which Qt requires.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path());
        if (!db.open())
            throw KqxsError(db.lastError().text());
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw KqxsError(q.lastError().text());
    }
    QSqlDatabase::removeDatabase(name);
}

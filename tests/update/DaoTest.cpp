/*
 * Drives TKQXSDao against a real SQLite file in a temporary directory and judges it by three kinds
 * of evidence: return values, rows read back from the file, and captured log lines. Records enter
 * through QueueRecord, a writer thread commits them in batches, and FlushQueue waits for that
 * work, so rows are checked only after a flush or destruction. Tests that need a known batch size
 * start with the writer off, queue first and call StartWriter afterwards. Lock tests keep a
 * transaction open on a second connection while the writer tries to commit.
 */
#include "core/KQXSDatabase.h"
#include "tests/update/LogCapture.h"
#include "tests/update/TestPages.h"
#include "update/TKQXSDao.h"

#include <QFuture>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

using namespace TestPages;

namespace {

class DaoTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs without a directory.
    // The log is cleared last so that lines from earlier work are not counted.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("KQXS.db"));
        CreateDatabase(path);
        LogCapture::clear();
    }
    // Runs one statement on a connection of the test's own.
    void Exec(const QString& sql) {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dao-test"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
        query.finish();
        db.close();
        // Qt warns that a connection is still in use if removeDatabase is called while a
        // QSqlDatabase handle to it exists, so the handle is replaced first. Removing the name
        // lets the next Exec register it again.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("dao-test"));
    }

    // Holds the file's write lock on a connection of this thread, as another
    // program would, until its rollback.
    std::unique_ptr<KQXSDatabase> HoldWriteLock() {
        // The lock lasts only as long as the open transaction, so the caller has to keep the
        // returned object. The 2024-01-01 row is there just to make the transaction a writing one;
        // the callers roll it back, so it does not show up in StoredDays.
        auto blocker = std::make_unique<KQXSDatabase>(path);
        blocker->beginTransaction();
        blocker->upsert(RecordFor(Day(2024, 1, 1)));
        return blocker;
    }

    QTemporaryDir dir;
    QString path;
};

// Limits a flush to 5 rounds of 10 ms, about 50 ms, so a test whose queue cannot drain still ends
// quickly.
TKQXSDao::Options QuickFlush() {
    TKQXSDao::Options options;
    options.flushRounds = 5;
    options.flushIntervalMs = 10;
    return options;
}

} // namespace

TEST_F(DaoTest, AnEmptyTableGivesTheFirstOfJanuary2005) {
    TKQXSDao dao(path);
    LogCapture::clear();
    EXPECT_EQ(dao.GetLastUpdateDate(), Day(2005, 1, 1));
    // The line above pins the literal date and this one ties it to the constant, so changing the
    // constant alone fails the test.
    EXPECT_EQ(dao.GetLastUpdateDate(), TKQXSDao::kDefaultStartDate);
    EXPECT_TRUE(LogCapture::contains(
        QStringLiteral("[TKQXSDao] No previous data found, using default start date")));
}

TEST_F(DaoTest, ReadsTheNewestStoredDayOrFallsBack) {
    struct Case {
        const char* newest;
        DayNumber expected;
        const char* logLine;
    };
    // Each value sorts after the filler row 2001-01-01 as text. Expecting the default start date,
    // not 2001-01-01, shows that an unreadable newest value does not make the lookup fall back to
    // an older row. 20240306 has the wrong shape, while 2024-03-xx and 2024-02-30 have the right
    // shape but name no real day: February 2024 has 29 days.
    const Case cases[] = {
        {"2024-03-05", Day(2024, 3, 5), nullptr},
        {"20240306", TKQXSDao::kDefaultStartDate,
         "[TKQXSDao] Invalid date format in database: 20240306"},
        {"2024-03-xx", TKQXSDao::kDefaultStartDate,
         "[TKQXSDao] Error parsing last date \"2024-03-xx\": "},
        {"2024-02-30", TKQXSDao::kDefaultStartDate,
         "[TKQXSDao] Error parsing last date \"2024-02-30\": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newest);
        // The cases share one file, so the previous case's rows must go first.
        Exec(QStringLiteral("DELETE FROM KQXS"));
        Exec(
            QStringLiteral("INSERT INTO KQXS (Ngay, Thu) VALUES ('2001-01-01', 'T2'), ('%1', 'T3')")
                .arg(QLatin1String(c.newest)));
        TKQXSDao dao(path);
        LogCapture::clear();
        EXPECT_EQ(dao.GetLastUpdateDate(), c.expected);
        // A null logLine marks the readable date, which must log success instead. Only the start
        // of the line is compared, and it must occur exactly once.
        if (c.logLine)
            EXPECT_EQ(LogCapture::startingWith(QString::fromLatin1(c.logLine)).size(), 1);
        else
            EXPECT_EQ(
                LogCapture::startingWith(QStringLiteral("[TKQXSDao] Last update date found: "))
                    .size(),
                1);
    }
}

TEST_F(DaoTest, AMissingFileGivesTheDefaultAndNoMissingDays) {
    TKQXSDao dao(dir.filePath(QStringLiteral("absent.db")), QuickFlush());
    LogCapture::clear();
    EXPECT_EQ(dao.GetLastUpdateDate(), TKQXSDao::kDefaultStartDate);
    // A failed query yields an empty list, not five missing days, so an empty result alone does
    // not prove that the days are stored.
    EXPECT_TRUE(dao.GetMissingDates(Day(2024, 3, 1), Day(2024, 3, 5)).empty());
    EXPECT_EQ(
        LogCapture::startingWith(QStringLiteral("[TKQXSDao] Error querying last update date: "))
            .size(),
        1);
    EXPECT_EQ(LogCapture::startingWith(QStringLiteral("[TKQXSDao] Error querying existing dates: "))
                  .size(),
              1);
    // SQLite by default creates a missing file on opening, so this checks that the two reads did
    // not leave an empty database behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("absent.db"))));
}

TEST_F(DaoTest, FindsTheMissingDaysOfARangeInOrder) {
    // 9 March lies outside the range asked for below, so two days count as existing and 5 - 2 = 3
    // are missing.
    StoreDays(path, {Day(2024, 3, 2), Day(2024, 3, 4), Day(2024, 3, 9)});
    TKQXSDao dao(path);
    LogCapture::clear();
    EXPECT_EQ(dao.GetMissingDates(Day(2024, 3, 1), Day(2024, 3, 5)),
              (std::vector<DayNumber>{Day(2024, 3, 1), Day(2024, 3, 3), Day(2024, 3, 5)}));
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("[TKQXSDao] Found 2 existing dates in range")));
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("[TKQXSDao] Found 3 missing dates")));
    // A reversed range is empty, not an error. The next line shows that both ends are inclusive: a
    // one-day range on a stored day has nothing missing.
    EXPECT_TRUE(dao.GetMissingDates(Day(2024, 3, 5), Day(2024, 3, 1)).empty());
    EXPECT_EQ(dao.GetMissingDates(Day(2024, 3, 4), Day(2024, 3, 4)), std::vector<DayNumber>{});
}

TEST_F(DaoTest, RecordsQueuedBeforeTheWriterWakesAreOneBatch) {
    TKQXSDao::Options options;
    options.startWriter = false;
    TKQXSDao dao(path, options);
    for (int d = 1; d <= 3; ++d)
        EXPECT_TRUE(dao.QueueRecord(RecordFor(Day(2024, 3, d))));
    EXPECT_TRUE(LogCapture::contains(
        QStringLiteral("[TKQXSDao] Record queued for 2024-03-03 (queue size: 3)")));
    dao.StartWriter();
    dao.FlushQueue();
    // Comparing the whole list, not just looking for the line, proves there was one batch of 3 and
    // not, say, batches of 1 and 2.
    EXPECT_EQ(LogCapture::startingWith(QStringLiteral("[TKQXSDao] Successfully processed ")),
              QStringList{QStringLiteral("[TKQXSDao] Successfully processed 3 records in batch")});
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("[TKQXSDao] Queue flushed successfully")));
    EXPECT_EQ(StoredDays(path), (QStringList{"2024-03-01", "2024-03-02", "2024-03-03"}));
    // The prizes are stored as text, leading zeros kept.
    std::vector<TKQXSRecord> stored;
    KQXSDatabase(path).loadAll(stored);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1].Prizes, PrizesOf(Day(2024, 3, 2)));
    // 2 March 2024 is a Saturday, stored as T7.
    EXPECT_EQ(stored[1].Thu, "T7");
}

TEST_F(DaoTest, AFailingRecordIsLostAloneAndTheBatchIsCommitted) {
    // RAISE(ABORT) undoes only the failing insert and leaves the surrounding transaction open, so
    // the rows for 1 and 3 March can still be committed and the batch reports 2 records.
    Exec(QStringLiteral("CREATE TRIGGER reject BEFORE INSERT ON KQXS WHEN NEW.Ngay = '2024-03-02' "
                        "BEGIN SELECT RAISE(ABORT, 'rejected by test'); END"));
    TKQXSDao::Options options;
    options.startWriter = false;
    TKQXSDao dao(path, options);
    for (int d = 1; d <= 3; ++d)
        dao.QueueRecord(RecordFor(Day(2024, 3, d)));
    dao.StartWriter();
    dao.FlushQueue();
    EXPECT_EQ(StoredDays(path), (QStringList{"2024-03-01", "2024-03-03"}));
    EXPECT_EQ(LogCapture::startingWith(
                  QStringLiteral("[TKQXSDao] Error inserting record for 2024-03-02: "))
                  .size(),
              1);
    EXPECT_TRUE(LogCapture::contains(
        QStringLiteral("[TKQXSDao] Successfully processed 2 records in batch")));
}

TEST_F(DaoTest, AFailedTransactionIsRolledBackAndTheWriterGoesOn) {
    const QString absent = dir.filePath(QStringLiteral("absent.db"));
    TKQXSDao dao(absent, QuickFlush());
    dao.QueueRecord(RecordFor(Day(2024, 3, 1)));
    dao.FlushQueue();
    // With no file to open, both the transaction and the rollback that follows it fail, and each
    // is logged once.
    EXPECT_EQ(LogCapture::startingWith(QStringLiteral("[TKQXSDao] Transaction error: ")).size(), 1);
    EXPECT_EQ(LogCapture::startingWith(QStringLiteral("[TKQXSDao] Rollback error: ")).size(), 1);
    EXPECT_EQ(dao.QueuedCount(), 0); // the batch is not put back
    // The file is never created by the writer.
    EXPECT_FALSE(QFile::exists(absent));
}

TEST_F(DaoTest, AfterStopWriterRecordsStayQueued) {
    TKQXSDao dao(path, QuickFlush());
    dao.StopWriter();
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("[TKQXSDao] Writer thread stopped")));
    // Checked straight after StopWriter returns, so the call has to wait until the thread has
    // really ended.
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("[TKQXSDao] Writer thread finished")));
    EXPECT_TRUE(dao.QueueRecord(RecordFor(Day(2024, 3, 1))));
    // Nobody is left to drain the queue, so the flush gives up after its rounds and warns. The
    // record is still accepted and kept, but not written.
    dao.FlushQueue();
    EXPECT_TRUE(LogCapture::contains(
        QStringLiteral("[TKQXSDao] Warning: 1 items remain in queue after flush")));
    EXPECT_EQ(dao.QueuedCount(), 1);
    EXPECT_TRUE(StoredDays(path).isEmpty());
}

TEST_F(DaoTest, FlushWaitsForTheBatchTheWriterIsCommitting) {
    TKQXSDao dao(path);
    // The writer takes the record but cannot write it yet.
    const std::unique_ptr<KQXSDatabase> blocker = HoldWriteLock();
    dao.QueueRecord(RecordFor(Day(2024, 3, 1)));
    // The flush runs on a pool thread because this one must stay free to release the lock. The
    // reader is created inside the task since a Qt SQL connection may only be used by the thread
    // that opened it. The task returns 1 if the row was committed before the flush returned,
    // otherwise 0.
    QFuture<int> flushed = QtConcurrent::run([&] {
        dao.FlushQueue();
        KQXSDatabase reader(path);
        return static_cast<int>(
            reader.storedDaysBetween(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-01"))
                .size());
    });
    // Give the writer time to take the batch; whatever happens, the flush may
    // only return once the record is in the file.
    QThread::msleep(300);
    blocker->rollback();
    EXPECT_EQ(flushed.result(), 1);
}

// The flush's own rounds run out while the writer waits for a file another
// program holds: it goes on waiting, up to the busy time-out, so that what
// the caller reports next is what the file holds after the commit.
TEST_F(DaoTest, FlushWaitsForACommitUpToTheBusyTimeout) {
    TKQXSDao::Options options = QuickFlush(); // 50 ms of rounds
    // The lock is held for about 500 ms, well beyond the 50 ms of rounds but far below this limit,
    // so the commit succeeds on waiting alone.
    options.busyTimeoutMs = 5000;
    TKQXSDao dao(path, options);
    const std::unique_ptr<KQXSDatabase> blocker = HoldWriteLock();
    dao.QueueRecord(RecordFor(Day(2024, 3, 1)));
    QFuture<int> flushed = QtConcurrent::run([&] {
        dao.FlushQueue();
        return static_cast<int>(dao.GetMissingDates(Day(2024, 3, 1), Day(2024, 3, 1)).size());
    });
    QThread::msleep(500); // well past the rounds
    blocker->rollback();
    EXPECT_EQ(flushed.result(), 0);
    // GetMissingDates also returns an empty list when its query fails, so the 0 above is confirmed
    // against the file.
    EXPECT_EQ(StoredDays(path), QStringList{"2024-03-01"});
}

TEST_F(DaoTest, DestructionFlushesAndStopsTheWriter) {
    {
        // The inner scope runs the destructor before the checks; no explicit flush is made, so the
        // stored row must come from destruction or the writer itself.
        TKQXSDao dao(path);
        dao.QueueRecord(RecordFor(Day(2024, 3, 1)));
    }
    EXPECT_EQ(StoredDays(path), QStringList{"2024-03-01"});
    const QStringList lines = LogCapture::lines();
    const QStringList tail =
        lines.mid(lines.indexOf(QStringLiteral("[TKQXSDao] TKQXSDao destroying...")));
    EXPECT_TRUE(tail.contains(QStringLiteral("[TKQXSDao] Flushing write queue...")));
    EXPECT_TRUE(tail.contains(QStringLiteral("[TKQXSDao] Writer thread stopped")));
    EXPECT_EQ(tail.last(), "[TKQXSDao] TKQXSDao destroyed");
}

// A file another program holds locked fails the batch once, after one busy
// wait, instead of making each of its records wait in turn; the days stay
// missing for the next update.
TEST_F(DaoTest, ALockedFileFailsTheWholeBatchOnce) {
    TKQXSDao::Options options;
    options.flushIntervalMs = 10; // the flush waits for the batch to fail
    options.startWriter = false;
    options.busyTimeoutMs = 50;
    QStringList errors; // the coordinator puts these into its log file
    // The callback refers to errors, which is declared before dao and therefore outlives it,
    // including anything reported during its destruction. These lines come without the [TKQXSDao]
    // prefix.
    options.errorLog = [&errors](const QString& line) { errors.append(line); };
    TKQXSDao dao(path, options);
    for (int d = 1; d <= 20; ++d)
        dao.QueueRecord(RecordFor(Day(2024, 3, d)));
    KQXSDatabase other(path);
    // The lock must be taken before StartWriter, or the batch could commit first. Waiting once
    // costs about 50 ms; waiting for each of the 20 records would cost about 1000 ms.
    other.beginTransaction();
    other.upsert(RecordFor(Day(2020, 1, 1)));
    dao.StartWriter();
    dao.FlushQueue();
    other.rollback();
    EXPECT_EQ(LogCapture::startingWith(QStringLiteral("[TKQXSDao] Transaction error: ")).size(), 1);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors[0].startsWith("Transaction error: ")) << errors[0].toStdString();
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors[0].startsWith("Transaction error: ")) << errors[0].toStdString();
    EXPECT_TRUE(
        LogCapture::startingWith(QStringLiteral("[TKQXSDao] Error inserting record")).isEmpty());
    EXPECT_TRUE(StoredDays(path).isEmpty());
    // The failed batch left nothing behind, so the whole range is reported missing and can be
    // fetched again.
    EXPECT_EQ(dao.GetMissingDates(Day(2024, 3, 1), Day(2024, 3, 20)).size(), 20u);
}

/*
 * Runs KQXSDatabase against a database file made for the test, then reads the result back as
 * records, counts or file bytes. Days enter either through the TestDatabase helper or through
 * upsertAll, and loadAll returns them as TKQXSRecord rows in day order. Reads and writes follow
 * construction directly, with no explicit open(). The later tests cover refusals: a missing file,
 * a batch with one bad day, and a file that holds a day twice.
 */
#include "core/KQXSDatabase.h"
#include "core/KqxsError.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <gtest/gtest.h>
#include <thread>

TEST(Database, EmptyTableHasNoLastDayAndNoRows) {
    TestDatabase file;
    KQXSDatabase db(file.path());
    EXPECT_TRUE(db.lastStoredDay().isNull());
    std::vector<TKQXSRecord> rows;
    db.loadAll(rows);
    EXPECT_TRUE(rows.empty());
}

TEST(Database, PrizeTextsKeepLeadingZerosAndEmptyTexts) {
    TestDatabase file;
    TKQXSRecord r = MakeDay("2024-03-05");
    r.Prizes[26] = "05";
    r.Prizes[25] = "";
    r.Prizes[24] = "1234567"; // longer than any tier
    r.Prizes[23] = "12a";
    r.Prizes[22] = "00005";
    file.write({r, MakeDay("2024-03-06")});
    // G6_3 is Prizes[22], so the NULL shows up at rows[1].Prizes[22], while its neighbour 21 keeps
    // the "12300" that MakeDay gave it.
    file.exec("UPDATE KQXS SET G6_3 = NULL WHERE Ngay = '2024-03-06'");
    KQXSDatabase db(file.path());
    std::vector<TKQXSRecord> rows;
    db.loadAll(rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Prizes[26], "05");
    EXPECT_EQ(rows[0].Prizes[24], "1234567");
    EXPECT_EQ(rows[0].Prizes[23], "12a");
    EXPECT_EQ(rows[0].Prizes[22], "00005");
    EXPECT_EQ(rows[1].Prizes[22], ""); // NULL reads as an empty text
    EXPECT_EQ(rows[1].Prizes[21], "12300");
    // The zero is dropped only when the text becomes a number; the stored text stays "05".
    EXPECT_EQ(TKQXSRecord::LoOfPrize(rows[0].Prizes[26]), 5);
    EXPECT_EQ(rows[0].Prizes[25], "");
    EXPECT_EQ(rows[0].Ngay, "2024-03-05");
    EXPECT_EQ(rows[0].Thu, "T3");
    EXPECT_EQ(rows[0].NgayDate, ParseNgayText("2024-03-05"));
    EXPECT_GT(rows[0].ID, 0);
}

TEST(Database, WritingADayTwiceKeepsOneRowWithTheSecondTextsAndANewId) {
    TestDatabase file;
    file.write({MakeDay("2024-03-05", {11})});
    KQXSDatabase db(file.path());
    std::vector<TKQXSRecord> first;
    db.loadAll(first);
    file.write({MakeDay("2024-03-05", {22})});
    std::vector<TKQXSRecord> second;
    db.loadAll(second);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].Prizes[0], "12322");
    // The second write replaces the row instead of changing it in place, so an ID must not be kept
    // as a lasting key for a day.
    EXPECT_NE(second[0].ID, first[0].ID);
}

TEST(Database, RangeIncludesBothEndsAndLastDayIsTheNewest) {
    TestDatabase file;
    file.write({MakeDay("2024-02-29"), MakeDay("2024-03-01"), MakeDay("2024-03-15"),
                MakeDay("2024-03-31"), MakeDay("2024-04-01")});
    KQXSDatabase db(file.path());
    // 2024-02-29 and 2024-04-01 lie one day outside the range, so a bound that is off by one day
    // on either side shows up here.
    EXPECT_EQ(db.storedDaysBetween("2024-03-01", "2024-03-31"),
              QStringList({"2024-03-01", "2024-03-15", "2024-03-31"}));
    EXPECT_EQ(db.lastStoredDay().toString(), "2024-04-01");
}

TEST(Database, NeverCreatesAMissingFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("KQXS.db");
    KQXSDatabase db(path);
    EXPECT_THROW(db.open(), KqxsError);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(Database, FailedBatchWritesNothing) {
    TestDatabase file;
    // The refused day comes second, so the good 2024-03-05 is handled first and would stay behind
    // if the batch were not undone as a whole.
    file.refuseDay("2024-03-06");
    KQXSDatabase db(file.path());
    EXPECT_THROW(db.upsertAll({MakeDay("2024-03-05"), MakeDay("2024-03-06")}), KqxsError);
    std::vector<TKQXSRecord> rows;
    db.loadAll(rows);
    EXPECT_TRUE(rows.empty());
}

TEST(Database, ConnectionsOnOtherThreadsSeeTheSameFile) {
    TestDatabase file;
    std::vector<TKQXSRecord> seen;
    // The writer's KQXSDatabase is created, used and destroyed on its own thread. The join comes
    // before the second object reads, so this checks visibility between connections, not
    // simultaneous access.
    std::thread writer([&] {
        KQXSDatabase db(file.path());
        db.upsertAll({MakeDay("2024-03-05")});
    });
    writer.join();
    KQXSDatabase db(file.path());
    db.loadAll(seen);
    EXPECT_EQ(seen.size(), 1u);
}

namespace {

QByteArray Bytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

TEST(Database, ACopyWithoutTheUniqueRuleGetsItBack) {
    TestDatabase file;
    file.write({MakeDay("2026-12-15", {1}), MakeDay("2026-12-16", {2})});
    file.copyWithoutUniqueRule();
    {
        KQXSDatabase db(file.path());
        // The 16th is already stored, so this write must replace it: two rows remain, and lô 3
        // reads back as "12303". The inner scope ends the connection before the plain INSERT
        // below.
        db.upsertAll({MakeDay("2026-12-16", {3})});
        std::vector<TKQXSRecord> rows;
        db.loadAll(rows);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].Ngay, "2026-12-16");
        EXPECT_EQ(rows[1].Prizes[0], "12303");
    }
    // The rule is the file's own now, for every program that writes it.
    EXPECT_THROW(file.exec("INSERT INTO KQXS (Ngay) VALUES ('2026-12-15')"), KqxsError);
}

// Which row of a day is right is not for the program to guess: the file is
// refused, and left as it was.
TEST(Database, ACopyHoldingADayTwiceIsRefusedUntouched) {
    struct Case {
        const char* name;
        std::vector<const char*> extraRows; // copies of stored days
        const char* message;
    };
    // In the second case the 17th ends with 2 rows and the 16th with 1 + 2 = 3. The message names
    // the 16th because it is the earlier day, although the 17th was copied first.
    const Case cases[] = {
        {"one day twice",
         {"2026-12-16"},
         "KQXS.db có 2 dòng cho ngày 2026-12-16: hãy giữ lại một dòng rồi thử lại"},
        {"the first day stored more than once is named",
         {"2026-12-17", "2026-12-16", "2026-12-16"},
         "KQXS.db có 3 dòng cho ngày 2026-12-16: hãy giữ lại một dòng rồi thử lại"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase file;
        file.write({MakeDay("2026-12-15"), MakeDay("2026-12-16"), MakeDay("2026-12-17")});
        file.copyWithoutUniqueRule();
        for (const char* day : c.extraRows)
            file.storeAgain(day);
        // Taken after the extra rows are in and before the database object exists, so the last
        // comparison covers both the failed open and the failed upsert.
        const QByteArray before = Bytes(file.path());
        KQXSDatabase db(file.path());
        try {
            db.open();
            ADD_FAILURE() << "opened";
        } catch (const KqxsError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_FALSE(db.isOpen());
        EXPECT_THROW(db.upsert(MakeDay("2026-12-18")), KqxsError);
        EXPECT_EQ(Bytes(file.path()), before);
    }
}

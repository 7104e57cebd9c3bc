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
    EXPECT_NE(second[0].ID, first[0].ID);
}

TEST(Database, RangeIncludesBothEndsAndLastDayIsTheNewest) {
    TestDatabase file;
    file.write({MakeDay("2024-02-29"), MakeDay("2024-03-01"), MakeDay("2024-03-15"),
                MakeDay("2024-03-31"), MakeDay("2024-04-01")});
    KQXSDatabase db(file.path());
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
    std::thread writer([&] {
        KQXSDatabase db(file.path());
        db.upsertAll({MakeDay("2024-03-05")});
    });
    writer.join();
    KQXSDatabase db(file.path());
    db.loadAll(seen);
    EXPECT_EQ(seen.size(), 1u);
}

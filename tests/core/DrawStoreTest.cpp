/*
 * Drives DrawStore through its order of use: connect, load, then prepare a window of days before a
 * chosen day. Loading keeps every stored row but maps only usable days, those with a real date and
 * no empty prize, into the full lookup table of lô counts. PrepareValidData then builds a smaller
 * window and table from usable days. Problems reach the user as texts in the message sink, which
 * the tests compare exactly.
 */
#include "core/DrawStore.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

struct LoadedStore {
    explicit LoadedStore(const TestDatabase& file) : store(messages, file.path()) {
        store.ConnectDatabase();
        store.LoadKQXSData();
    }
    // Must stay above store: members are built in declaration order, and the store's constructor
    // is handed this sink.
    RecordingMessageSink messages;
    DrawStore store;
};

DayNumber day(const char* text) {
    return ParseNgayText(QString::fromLatin1(text));
}

QStringList windowDays(const DrawStore& store) {
    QStringList days;
    for (const TKQXSRecord& r : store.FValidData())
        days.append(r.Ngay);
    return days;
}

const QLocale kVietnamese(QLocale::Vietnamese, QLocale::Vietnam);

} // namespace

TEST(DrawStore, MissingFileIsReportedAndNotCreated) {
    QTemporaryDir dir;
    RecordingMessageSink messages;
    DrawStore store(messages, dir.filePath("KQXS.db"));
    store.ConnectDatabase();
    store.LoadKQXSData();
    // Both calls ran, yet there is one message: loading after a failed connection adds no second
    // complaint.
    EXPECT_EQ(messages.messages, QStringList{"Không tìm thấy file KQXS.db"});
    EXPECT_FALSE(QFile::exists(dir.filePath("KQXS.db")));
    EXPECT_EQ(store.DataSummaryText(kVietnamese), "KQXS có: 0 Ngày");
}

TEST(DrawStore, EmptyTableGivesZeroSummaryAndShortage) {
    TestDatabase file;
    LoadedStore s(file);
    EXPECT_TRUE(s.store.draws().empty());
    EXPECT_EQ(s.store.DataSummaryText(kVietnamese), "KQXS có: 0 Ngày");
    EXPECT_FALSE(s.store.PrepareValidData(day("2024-03-10"), 30));
    EXPECT_EQ(s.messages.messages,
              QStringList{"Chỉ tìm được 0 ngày dữ liệu hợp lệ, yêu cầu 30 ngày!"});
}

TEST(DrawStore, UsableDaysAndLookupCounts) {
    TestDatabase file;
    TKQXSRecord withEmptyPrize = MakeDay("2024-03-02");
    // An empty prize makes the whole day unusable, whereas the one-character "7" below only loses
    // its lô and the day still counts.
    withEmptyPrize.Prizes[5] = "";
    TKQXSRecord counted = MakeDay("2024-03-04", {45});
    counted.Prizes[0] = "7";     // one character: no lô
    counted.Prizes[1] = "00";    // lô 0
    counted.Prizes[2] = "12305"; // lô 5
    file.write({MakeDay("2024-03-01"), withEmptyPrize, MakeDay("2024-02-30"), counted});
    LoadedStore s(file);

    ASSERT_EQ(s.store.draws().size(), 4u);
    // Text order: 2024-02-30 sorts first and has no date.
    EXPECT_EQ(s.store.draws()[0].Ngay, "2024-02-30");
    EXPECT_EQ(s.store.draws()[0].NgayDate, 0);
    // One entry per stored row, in the order 02-30, 03-01, 03-02, 03-04. The two unusable rows get
    // -1 and the others take table rows 0 and 1.
    EXPECT_EQ(s.store.FValidIndexMapping(), (std::vector<int32_t>{-1, 0, -1, 1}));
    ASSERT_EQ(s.store.FFullLookupTable().days(), 2);
    const int32_t* row = s.store.FFullLookupTable().row(1);
    // MakeDay fills all 27 prizes with lô 45 and three are overwritten, leaving 24. With one each
    // for lô 0 and 5 the row sums to 26, as "7" adds nothing.
    EXPECT_EQ(row[45], 24);
    EXPECT_EQ(row[0], 1);
    EXPECT_EQ(row[5], 1);
    int sum = 0;
    for (int lo = 0; lo < 100; ++lo)
        sum += row[lo];
    EXPECT_EQ(sum, 26);
    EXPECT_EQ(s.store.DataSummaryText(kVietnamese), "KQXS có: 4 Ngày (đến 04/03/2024)");
    EXPECT_TRUE(s.messages.messages.isEmpty());
}

TEST(DrawStore, WindowIsTheNUsableDaysBeforeTheChosenDayOldestFirst) {
    TestDatabase file;
    TKQXSRecord incomplete = MakeDay("2024-03-04");
    incomplete.Prizes[26] = "";
    file.write({MakeDay("2024-03-01", {1}), MakeDay("2024-03-02", {2}), MakeDay("2024-03-03", {3}),
                incomplete, MakeDay("2024-03-05", {5}), MakeDay("2024-03-06", {6})});
    LoadedStore s(file);

    // The chosen day itself is left out; the incomplete day does not count.
    ASSERT_TRUE(s.store.PrepareValidData(day("2024-03-06"), 3));
    // Counting back from the 6th: the 5th is taken, the 4th skipped as incomplete, then the 3rd
    // and 2nd complete the three.
    EXPECT_EQ(windowDays(s.store), QStringList({"2024-03-02", "2024-03-03", "2024-03-05"}));
    const DayTable& table = s.store.FLookupTable();
    ASSERT_EQ(table.days(), 3);
    // Table rows follow the window's order, and each of these days has all 27 prizes on a single
    // lô.
    EXPECT_EQ(table.at(0, 2), 27);
    EXPECT_EQ(table.at(1, 3), 27);
    EXPECT_EQ(table.at(2, 5), 27);

    // Exactly as many usable days as asked for.
    ASSERT_TRUE(s.store.PrepareValidData(day("2024-03-06"), 4));
    EXPECT_EQ(windowDays(s.store).first(), "2024-03-01");

    // One more than there are: the shortage message, the previous table kept.
    EXPECT_FALSE(s.store.PrepareValidData(day("2024-03-06"), 5));
    EXPECT_EQ(s.messages.messages,
              QStringList{"Chỉ tìm được 4 ngày dữ liệu hợp lệ, yêu cầu 5 ngày!"});
    // After a shortage the table and FValidData no longer run in the same order, so the two may be
    // paired by index only when PrepareValidData returned true.
    EXPECT_EQ(s.store.FLookupTable().days(), 4);
    EXPECT_EQ(s.store.FValidData().size(), 4u);
    EXPECT_EQ(s.store.FValidData().front().Ngay, "2024-03-05"); // newest first when short
}

TEST(DrawStore, SummaryGroupsThousands) {
    TestDatabase file;
    std::vector<TKQXSRecord> days;
    QDate d(2020, 1, 1);
    for (int i = 0; i < 1234; ++i, d = d.addDays(1))
        days.push_back(MakeDay(d.toString("yyyy-MM-dd")));
    file.write(days);
    LoadedStore s(file);
    // The last of 1234 days in a row from 2020-01-01 is 1233 days later: 1096 days reach
    // 2023-01-01, and 137 more reach 18 May.
    EXPECT_EQ(s.store.DataSummaryText(kVietnamese), "KQXS có: 1.234 Ngày (đến 18/05/2023)");
}

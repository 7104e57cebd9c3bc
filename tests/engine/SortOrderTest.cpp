/*
 * Checks how result rows are ordered and how slots relate to columns and to the selections of the
 * user. A selection index gives a slot and a direction, and the comparer applies both to two rows,
 * falling back to the rank in STT when the values are equal. As no two sets share a rank, the
 * order has no ties, which lets tests compare sorted rows one by one.
 */
#include "engine/SortOrder.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

namespace {

ResultRow Row(int64_t stt, const char* veDeu, int64_t tong = 0) {
    // Only the fields the comparer is tested on are set.
    ResultRow r;
    r.STT = stt;
    r.TyLeVeDeu = veDeu;
    r.TongSoNhay = tong;
    return r;
}

} // namespace

TEST(SortOrder, SelectionsMapToSlotAndDirection) {
    const ResultSlot expectedSlots[] = {ResultSlot::TongSoNhay, ResultSlot::Win,
                                        ResultSlot::TyLeVeDeu, ResultSlot::DangGan,
                                        ResultSlot::ChomGan};
    const int expectedColumns[] = {5, 2, 6, 10, 11};
    for (int i = 0; i < 5; ++i) {
        // The selections are not in column order: the first one is TongSoNhay, column 5, and Win
        // comes second.
        EXPECT_EQ(GetSortColumn(i), expectedSlots[i]);
        EXPECT_EQ(SlotIndex(GetSortColumn(i)), expectedColumns[i]);
    }
    // An index outside the list falls back to the first selection, and the direction falls back to
    // descending.
    EXPECT_EQ(GetSortColumn(-1), ResultSlot::TongSoNhay);
    EXPECT_EQ(GetSortColumn(7), ResultSlot::TongSoNhay);
    EXPECT_EQ(GetSortDirection(0), -1);
    EXPECT_EQ(GetSortDirection(1), 1);
    EXPECT_EQ(GetSortDirection(-1), -1);
}

TEST(SortOrder, MeanGapComparesAsNumberWithEitherSeparator) {
    // Ascending under a comma locale: 1,50 before 2,25; 10,00 after 9,99.
    EXPECT_TRUE(ResultComesBefore(Row(9, "1,50"), Row(1, "2,25"), ResultSlot::TyLeVeDeu, +1));
    // Compared as text, "10,00" would come before "9,99". The ranks, 9 against 1, point the other
    // way, so only the numeric value can give this result.
    EXPECT_TRUE(ResultComesBefore(Row(9, "9,99"), Row(1, "10,00"), ResultSlot::TyLeVeDeu, +1));
    EXPECT_TRUE(ResultComesBefore(Row(1, "10.00"), Row(9, "9.99"), ResultSlot::TyLeVeDeu, -1));
    // Equal numbers stand in rank order whatever the direction.
    EXPECT_TRUE(ResultComesBefore(Row(3, "2,50"), Row(4, "2.50"), ResultSlot::TyLeVeDeu, +1));
    // The direction turns the values round but not the ranks.
    EXPECT_TRUE(ResultComesBefore(Row(3, "2,50"), Row(4, "2,50"), ResultSlot::TyLeVeDeu, -1));
    EXPECT_FALSE(ResultComesBefore(Row(4, "2,50"), Row(3, "2,50"), ResultSlot::TyLeVeDeu, -1));
    // Unreadable text counts as 0.
    EXPECT_TRUE(ResultComesBefore(Row(5, "x"), Row(6, "0,01"), ResultSlot::TyLeVeDeu, +1));
    // "x" and "0.00" are equal as numbers, so rank 5 before rank 6 decides.
    EXPECT_EQ(CompareResults(Row(5, "x"), Row(6, "0.00"), ResultSlot::TyLeVeDeu, +1), -1);
}

TEST(SortOrder, DescendingPutsLargerFirstAndTiesByRank) {
    // The larger total wins although its rank is the later one.
    EXPECT_TRUE(ResultComesBefore(Row(7, "", 12), Row(2, "", 11), ResultSlot::TongSoNhay, -1));
    EXPECT_TRUE(ResultComesBefore(Row(2, "", 11), Row(7, "", 12), ResultSlot::TongSoNhay, +1));
    EXPECT_TRUE(ResultComesBefore(Row(2, "", 11), Row(7, "", 11), ResultSlot::TongSoNhay, -1));
    // Only a row compared with itself gives 0; sorting needs neither of two such rows to come
    // before the other.
    EXPECT_EQ(CompareResults(Row(2, "", 11), Row(2, "", 11), ResultSlot::TongSoNhay, -1), 0);
}

TEST(ResultSlot, SlotsAreTheColumnsInOrder) {
    // The index here is the column number, so a new slot needs its name at the same place.
    const char* names[] = {"STT",       "BoLo",     "Win",       "Miss",   "TyLeWin", "TongSoNhay",
                           "TyLeVeDeu", "MaxThong", "DangThong", "MaxGan", "DangGan", "ChomGan"};
    for (int column = 0; column < kResultSlotCount; ++column) {
        const std::optional<ResultSlot> slot = SlotAt(column);
        // Stops the test before an empty slot is dereferenced below.
        ASSERT_TRUE(slot.has_value()) << column;
        EXPECT_EQ(SlotIndex(*slot), column);
        EXPECT_STREQ(SlotName(*slot), names[column]);
    }
    EXPECT_EQ(SlotIndex(ResultSlot::ChomGan), 11);
    // The columns on either side of the valid range give no slot.
    EXPECT_FALSE(SlotAt(-1).has_value());
    EXPECT_FALSE(SlotAt(kResultSlotCount).has_value());
}

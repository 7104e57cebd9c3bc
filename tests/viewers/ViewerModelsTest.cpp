// The viewers' two table models, checked by Qt's model tester as they are
// loaded, refilled and cleared.
#include "tests/support/ModelCheck.h"
#include "tests/support/ViewerTestDays.h"
#include "ui/viewers/KQXSTableModel.h"
#include "ui/viewers/TanSuatGridModel.h"

#include <gtest/gtest.h>

using namespace viewertest;

TEST(KQXSTableModel, PassesTheModelTesterThroughLoadAndClear) {
    KQXSTableModel model;
    // Attached before the first load, so the tester sees every later change of the model.
    ModelCheck check(&model);
    std::vector<TKQXSRecord> days{MakeDay(Day(2025, 3, 1)), MakeDay(Day(2025, 3, 2), 1),
                                  MakeDay(Day(2025, 3, 3), 2)};
    // Of the three days, 2 March drops out, leaving two rows with the newest first: row 0 is 3
    // March, row 1 is 1 March.
    days[1].Prizes[0].clear(); // no special prize: not listed
    model.load(days);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 29);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("03/03/2025"));
    // 1 March has no hits, so a five-digit prize is three zeros and the tail 11.
    EXPECT_EQ(model.index(1, 2).data().toString(), QStringLiteral("00011"));
    model.load(DaysWithCounts(Day(2024, 12, 30), {0, 1, 2, 3, 4}));
    EXPECT_EQ(model.rowCount(), 5);
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    model.load({});
    EXPECT_EQ(check.faults(), QStringList());
}

TEST(TanSuatGridModel, PassesTheModelTesterThroughMonthsAndCells) {
    TanSuatGridModel model;
    ModelCheck check(&model);
    // Three months from 11/2024 cross the year's end: 11/2024, 12/2024, 1/2025.
    model.initMonths(2024, 11, 3);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 31);
    EXPECT_EQ(model.monthLabel(2), QStringLiteral("1/2025"));
    // setCell takes the day counted from 1, while columns count from 0: day 31 is read back at
    // column 30.
    model.setCell(1, 31, QStringLiteral("2"));
    model.cellsChanged();
    EXPECT_EQ(model.index(1, 30).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(model.headerData(2, Qt::Vertical).toString(), QStringLiteral("1/2025"));
    // An empty grid must also take cellsChanged() without a fault.
    model.initMonths(2025, 1, 0);
    EXPECT_EQ(model.rowCount(), 0);
    model.cellsChanged();
    model.initMonths(2023, 1, 24);
    EXPECT_EQ(model.rowCount(), 24);
    EXPECT_EQ(check.faults(), QStringList());
}

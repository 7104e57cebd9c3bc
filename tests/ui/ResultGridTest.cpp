// The result grid's columns against the widest rows a run can give: sets of
// up to ten lô, four-digit day counts, the largest ratios.
#include "ui/main/ResultGrid.h"
#include "tests/support/GridFit.h"
#include "ui/main/ResultTableModel.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// 500 rows of sets of k lô over the whole history: 7,530 days, 27 prizes each.
std::shared_ptr<std::vector<ResultRow>> WidestRows(int k) {
    const QStringList lo = {QStringLiteral("27"), QStringLiteral("45"), QStringLiteral("83"),
                            QStringLiteral("09"), QStringLiteral("18"), QStringLiteral("36"),
                            QStringLiteral("54"), QStringLiteral("72"), QStringLiteral("90"),
                            QStringLiteral("08")};
    auto rows = std::make_shared<std::vector<ResultRow>>();
    for (int i = 0; i < 500; ++i) {
        ResultRow row;
        row.STT = i + 1;
        row.BoLo = lo.mid(0, k).join(u',');
        row.Win = 7530;
        row.Miss = 7530;
        row.TyLeWin = QStringLiteral("100,00%");
        row.TongSoNhay = 203310;
        row.TyLeVeDeu = QStringLiteral("7529,00");
        row.MaxThong = row.DangThong = row.MaxGan = row.DangGan = row.ChomGan = 7530;
        rows->push_back(row);
    }
    return rows;
}
} // namespace

// The grid at the main window's default size on a 1366 × 768 screen at 125 %
// (1092 × 614 device-independent pixels: the window keeps its default width),
// and maximised on 1920 × 1080.
constexpr QSize kLaptopGrid(1022, 471);
constexpr QSize kLargeGrid(1906, 900);

// A grid showing 500 of the widest rows of sets of k lô.
struct WidestGrid {
    WidestGrid(int k, QSize size) : model(nullptr, QLocale(QLocale::Vietnamese, QLocale::Vietnam)) {
        grid.resize(size);
        ResultGrid::SetUp(grid, model);
        model.setRows(WidestRows(k), 500);
        ResultGrid::FitToRows(grid, model);
        grid.show();
    }
    // Whether the columns fill the viewport once its scroll bars are settled.
    bool settled() const { return grid.horizontalHeader()->length() == grid.viewport()->width(); }
    QTableView grid;
    ResultTableModel model;
};

TEST(ResultGrid, WidestRowsAndArrowedTitlesFitTheirColumns) {
    const QLocale vietnamese(QLocale::Vietnamese, QLocale::Vietnam);
    // Every column shows in the grid's width for every set size; sets too
    // long for the room end in "…" and show whole in their tooltips.
    for (const int k : {1, 4, 6, 8, 10}) {
        WidestGrid shown(k, kLaptopGrid);
        QTableView& grid = shown.grid;
        ResultTableModel& model = shown.model;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.settled(); }, 5000));

        for (int c = 0; c < ResultTableModel::kColumns; ++c) {
            int widest = 0;
            for (int row = 0; row < model.rowCount(); ++row)
                widest = std::max(widest,
                                  gridfit::CellNeeds(grid, model.index(row, c).data().toString()));
            if (c == SlotIndex(ResultSlot::BoLo) && widest > grid.columnWidth(c)) {
                EXPECT_EQ(model.index(0, c).data(Qt::ToolTipRole).toString(),
                          model.index(0, c).data().toString());
            } else {
                EXPECT_LE(widest, grid.columnWidth(c)) << "k " << k << ", column " << c;
            }
            for (const int direction : {-1, +1}) {
                model.updateSortIndicatorColumn(c, direction);
                EXPECT_LE(gridfit::TitleNeeds(grid, c), grid.columnWidth(c))
                    << model.title(c).toStdString();
            }
        }
        model.updateSortIndicatorColumn(-1, 0);
        const bool setsWhole =
            grid.columnWidth(1) >= gridfit::CellNeeds(grid, model.index(0, 1).data().toString());
        if (k <= 4 || k == 10) {
            EXPECT_EQ(setsWhole, k <= 4) << k;
        }

        // Counts show as plain digits, whatever the locale groups.
        const QModelIndex count = model.index(0, 5);
        EXPECT_EQ(count.data().toString(), QStringLiteral("203310"));
        auto* delegate = qobject_cast<QStyledItemDelegate*>(grid.itemDelegate());
        ASSERT_NE(delegate, nullptr);
        EXPECT_EQ(delegate->displayText(count.data(), vietnamese), QStringLiteral("203310"));
    }
}

// The chance column and the ranked one lie wholly inside the viewport without
// a sideways scroll, at the window's default size on the small screen.
TEST(ResultGrid, TheChanceColumnStaysInViewForEverySetSize) {
    for (const int k : {1, 6, 8, 10}) {
        WidestGrid shown(k, kLaptopGrid);
        QTableView& grid = shown.grid;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.settled(); }, 5000));
        const QHeaderView& titles = *grid.horizontalHeader();
        EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0) << k;
        for (const int column :
             {ResultTableModel::kChanceColumn, SlotIndex(ResultSlot::TongSoNhay)}) {
            EXPECT_GE(titles.sectionViewportPosition(column), 0) << k;
            EXPECT_LE(titles.sectionViewportPosition(column) + titles.sectionSize(column),
                      grid.viewport()->width())
                << "k " << k << ", column " << column;
        }
    }
}

// Maximised on a large screen the columns take the grid's width: at most a
// tenth of it is left blank, and the window keeps doing so when it shrinks.
TEST(ResultGrid, TheColumnsUseTheGridsWidth) {
    for (const int k : {1, 4, 10}) {
        WidestGrid shown(k, kLargeGrid);
        QTableView& grid = shown.grid;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.settled(); }, 5000));
        const int blank = grid.viewport()->width() - grid.horizontalHeader()->length();
        EXPECT_LE(blank * 10, grid.viewport()->width()) << k;
        // Every column had its share of the room, not the set column alone.
        EXPECT_GT(grid.columnWidth(ResultTableModel::kChanceColumn), 80) << k;
        grid.resize(kLaptopGrid);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.settled(); }, 5000));
    }
}

TEST(ResultGrid, SpreadWidthsFillsTheRoomOrNarrowsTheSets) {
    struct Case {
        std::vector<int> own;
        int room;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{50, 100, 50}, 200, {50, 100, 50}},   // just fits
        {{50, 100, 50}, 400, {100, 200, 100}}, // doubled
        {{50, 60, 40}, 301, {100, 121, 80}},   // the rounding's pixel to the sets
        {{50, 100, 50}, 170, {50, 70, 50}},    // the sets give way
        {{50, 100, 50}, 120, {50, 60, 50}},    // never below their floor
        {{50, 40, 50}, 100, {50, 40, 50}},     // nor below their own width
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResultGrid::SpreadWidths(c.own, c.room, 1, 60), c.expected) << c.room;
}

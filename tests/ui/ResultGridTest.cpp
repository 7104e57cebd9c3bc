// The result grid's columns against the widest rows a run can give: sets of
// up to ten lô, four-digit day counts, the largest ratios.
#include "ui/main/ResultGrid.h"
#include "tests/support/GridFit.h"
#include "ui/main/ResultTableModel.h"

#include <QHeaderView>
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

TEST(ResultGrid, WidestRowsAndArrowedTitlesFitTheirColumns) {
    const QLocale vietnamese(QLocale::Vietnamese, QLocale::Vietnam);
    // Up to four lô every column shows in the grid's width, and up to eight
    // the twelve of the measures (the chance column then needs a scroll);
    // longer sets widen the set column past it, and the grid scrolls sideways.
    for (const int k : {4, 8, 10}) {
        QTableView grid;
        grid.resize(1022, 471);
        ResultTableModel model(nullptr, vietnamese);
        ResultGrid::SetUp(grid, model);
        model.setRows(WidestRows(k), 500);
        ResultGrid::FitToRows(grid, model);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

        for (int c = 0; c < ResultTableModel::kColumns; ++c) {
            int widest = 0;
            for (int row = 0; row < model.rowCount(); ++row)
                widest = std::max(widest,
                                  gridfit::CellNeeds(grid, model.index(row, c).data().toString()));
            EXPECT_LE(widest, grid.columnWidth(c)) << "k " << k << ", column " << c;
            for (const int direction : {-1, +1}) {
                model.updateSortIndicatorColumn(c, direction);
                EXPECT_LE(gridfit::TitleNeeds(grid, c), grid.columnWidth(c))
                    << model.title(c).toStdString();
            }
        }
        if (k <= 4) {
            EXPECT_LE(grid.horizontalHeader()->length(), grid.viewport()->width());
        }
        if (k <= 8) {
            EXPECT_LE(grid.horizontalHeader()->sectionPosition(ResultTableModel::kChanceColumn),
                      grid.viewport()->width());
        }

        // Counts show as plain digits, whatever the locale groups.
        const QModelIndex count = model.index(0, 5);
        EXPECT_EQ(count.data().toString(), QStringLiteral("203310"));
        auto* delegate = qobject_cast<QStyledItemDelegate*>(grid.itemDelegate());
        ASSERT_NE(delegate, nullptr);
        EXPECT_EQ(delegate->displayText(count.data(), vietnamese), QStringLiteral("203310"));
    }
}

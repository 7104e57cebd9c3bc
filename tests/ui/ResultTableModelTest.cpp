// The result grid's model, checked by Qt's model tester as it is re-pointed,
// cut, cleared and re-titled.
#include "ui/main/ResultTableModel.h"
#include "tests/support/ModelCheck.h"

#include <gtest/gtest.h>

namespace {
std::shared_ptr<std::vector<ResultRow>> Rows(int count) {
    auto rows = std::make_shared<std::vector<ResultRow>>();
    for (int i = 0; i < count; ++i) {
        ResultRow row;
        row.STT = i + 1;
        row.BoLo = QStringLiteral("%1,%2").arg(i % 100, 2, 10, QLatin1Char('0')).arg(98);
        row.Win = i;
        row.Miss = 30 - i;
        row.TyLeWin = QStringLiteral("%1,00%").arg(i);
        row.TongSoNhay = 1000000000000LL + i;
        row.TyLeVeDeu = QStringLiteral("1,25");
        row.ChomGan = i % 3;
        rows->push_back(row);
    }
    return rows;
}
} // namespace

TEST(ResultTableModel, ShowsPlainDigitsAndHoldsTypedValuesForASpreadsheet) {
    ResultTableModel model(nullptr, QLocale(QLocale::Vietnamese, QLocale::Vietnam));
    auto rows = Rows(1);
    (*rows)[0].TongSoNhay = 1080;
    (*rows)[0].TyLeWin = QStringLiteral("9,50%");
    (*rows)[0].TyLeVeDeu = QStringLiteral("1234,5");
    model.setRows(rows, 1);
    EXPECT_EQ(model.index(0, 5).data().toString(), QStringLiteral("1080"));
    EXPECT_EQ(model.index(0, 4).data().toString(), QStringLiteral("9,50%"));
    EXPECT_DOUBLE_EQ(model.index(0, 4).data(Qt::EditRole).toDouble(), 0.095);
    EXPECT_EQ(model.index(0, 4).data(Qt::EditRole).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(model.index(0, 6).data(Qt::EditRole).toDouble(), 1234.5);
    // A text that does not read as a number stays a text.
    (*rows)[0].TyLeVeDeu = QStringLiteral("n/a");
    model.setRows(rows, 1);
    EXPECT_EQ(model.index(0, 6).data(Qt::EditRole), QVariant(QStringLiteral("n/a")));
}

TEST(ResultTableModel, PassesTheModelTesterThroughEveryChange) {
    ResultTableModel model;
    ModelCheck check(&model);
    EXPECT_FALSE(model.hasTable());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 13);

    auto rows = Rows(30);
    model.setRows(rows, 500); // more asked than there are: all
    EXPECT_EQ(model.rowCount(), 30);
    EXPECT_EQ(model.index(0, 5).data().toLongLong(), 1000000000000LL);
    EXPECT_EQ(model.index(2, 1).data().toString(), QStringLiteral("02,98"));
    EXPECT_EQ(model.index(29, 0).data().toInt(), 30);
    model.setCurrentRow(3);
    EXPECT_EQ(model.headerData(3, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("▸"));
    model.updateSortIndicators(ResultSlot::Win, -1);
    EXPECT_EQ(model.title(2), QStringLiteral("Win↓"));
    model.updateSortIndicators(ResultSlot::MaxGan, +1);
    EXPECT_EQ(model.title(2), QStringLiteral("Win"));
    EXPECT_EQ(model.title(9), QStringLiteral("Max Gan↑"));

    // The edit role holds the values for a spreadsheet, the titles without arrows.
    EXPECT_EQ(model.index(3, 2).data(Qt::EditRole).typeId(), QMetaType::Int);
    EXPECT_EQ(model.index(3, 5).data(Qt::EditRole).toLongLong(), 1000000000003LL);
    EXPECT_EQ(model.index(3, 1).data(Qt::EditRole).toString(), QStringLiteral("03,98"));
    EXPECT_EQ(model.index(0, 0).data(Qt::EditRole), QVariant(1));
    EXPECT_EQ(model.headerData(9, Qt::Horizontal, Qt::EditRole).toString(),
              QStringLiteral("Max Gan"));

    model.setRows(rows, 10); // cut
    EXPECT_EQ(model.rowCount(), 10);
    EXPECT_EQ(model.rowAt(10), nullptr);
    model.setRows(rows, 0);
    EXPECT_TRUE(model.hasTable());
    EXPECT_EQ(model.rowCount(), 0);
    model.setRows(Rows(3), -5);
    EXPECT_EQ(model.rowCount(), 0);
    model.setRows(Rows(3), 3);
    model.setCurrentRow(7); // beyond the rows: nothing marked
    EXPECT_EQ(model.headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), QString());
    model.clear();
    EXPECT_FALSE(model.hasTable());
    EXPECT_EQ(model.rowCount(), 0);
    // An empty grid has no order: the arrow goes with the rows, and without a
    // table none comes back.
    EXPECT_EQ(model.title(9), QStringLiteral("Max Gan"));
    model.updateSortIndicators(ResultSlot::Miss, -1);
    EXPECT_EQ(model.title(3), QStringLiteral("Miss"));

    EXPECT_EQ(check.faults(), QStringList());
}

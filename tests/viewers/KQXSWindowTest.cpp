#include "TKQXSTableModel.h"
#include "TfrmKQXS.h"
#include "ViewerTestDays.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace viewertest;

namespace {

QString Cell(const TfrmKQXS& window, int row, int column) {
    const QAbstractItemModel* model = window.DBGrid1()->model();
    return model->data(model->index(row, column)).toString();
}

class KQXSWindowTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(KQXSWindowTest, ListsNewestDayFirstWithAllPrizes) {
    std::vector<TKQXSRecord> days{MakeDay(Day(2025, 3, 1)), MakeDay(Day(2025, 3, 2)),
                                  MakeDay(Day(2025, 3, 3), 1)};
    days[2].Prizes[26] = QStringLiteral("42");
    TfrmKQXS window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kết Quả Xổ Số"));
    window.LoadFromMemory(days);
    window.show();

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kết Quả Xổ Số - Tổng: 3 ngày"));
    ASSERT_EQ(window.DBGrid1()->model()->rowCount(), 3);
    EXPECT_EQ(Cell(window, 0, 0), QStringLiteral("03/03/2025"));
    EXPECT_EQ(Cell(window, 1, 0), QStringLiteral("02/03/2025"));
    EXPECT_EQ(Cell(window, 2, 0), QStringLiteral("01/03/2025"));
    EXPECT_EQ(Cell(window, 0, 1), QStringLiteral("T2"));
    EXPECT_EQ(Cell(window, 0, 2), QStringLiteral("00027")); // GDB
    EXPECT_EQ(Cell(window, 0, 28), QStringLiteral("42"));   // G7_4
    EXPECT_EQ(Cell(window, 1, 22), QStringLiteral("011"));  // G6_1
    EXPECT_EQ(window.DBGrid1()->currentIndex().row(), 0);
    EXPECT_TRUE(window.DBGrid1()->isVisible());
    EXPECT_FALSE(window.isModal());
}

TEST_F(KQXSWindowTest, HasTheTwentyNineTitledColumns) {
    TfrmKQXS window;
    const QAbstractItemModel* model = window.DBGrid1()->model();
    ASSERT_EQ(model->columnCount(), 29);
    const char* titles[] = {"Ngày",  "Thứ",   "GĐB",   "G 1",   "G 2.1", "G 2.2", "G 3.1", "G 3.2",
                            "G 3.3", "G 3.4", "G 3.5", "G 3.6", "G 4.1", "G 4.2", "G 4.3", "G 4.4",
                            "G 5.1", "G 5.2", "G 5.3", "G 5.4", "G 5.5", "G 5.6", "G 6.1", "G 6.2",
                            "G 6.3", "G 7.1", "G 7.2", "G 7.3", "G 7.4"};
    const int widths[] = {71, 27, 45, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 39, 38,
                          42, 38, 36, 37, 39, 40, 40, 37, 36, 38, 30, 32, 30, 44};
    for (int c = 0; c < 29; ++c) {
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(titles[c]));
        EXPECT_EQ(window.DBGrid1()->columnWidth(c), widths[c]) << c;
    }
    EXPECT_EQ(window.size(), QSize(1203, 659));
    EXPECT_EQ(window.DBGrid1()->geometry(), QRect(0, 8, 1203, 649));
}

TEST_F(KQXSWindowTest, LeavesOutDaysWithoutDateOrSpecialPrize) {
    std::vector<TKQXSRecord> days{MakeDay(Day(2025, 3, 1)), MakeDay(0), MakeDay(Day(2025, 3, 3)),
                                  MakeDay(Day(2025, 3, 4))};
    days[2].Prizes[0].clear();
    days[3].Prizes[5].clear(); // another prize missing: still listed
    TfrmKQXS window;
    window.LoadFromMemory(days);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kết Quả Xổ Số - Tổng: 2 ngày"));
    ASSERT_EQ(window.DBGrid1()->model()->rowCount(), 2);
    EXPECT_EQ(Cell(window, 0, 0), QStringLiteral("04/03/2025"));
    EXPECT_EQ(Cell(window, 0, 7), QString());
    EXPECT_EQ(Cell(window, 1, 0), QStringLiteral("01/03/2025"));
}

TEST_F(KQXSWindowTest, CaptionGroupsTheCountWithTheLocaleSeparator) {
    std::vector<TKQXSRecord> days;
    for (int i = 0; i < 12000; ++i)
        days.push_back(MakeDay(Day(1990, 1, 1) + i));
    TfrmKQXS window;
    window.LoadFromMemory(days);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kết Quả Xổ Số - Tổng: 12.000 ngày"));
}

TEST_F(KQXSWindowTest, ReopeningRebuildsFromTheCurrentList) {
    std::vector<TKQXSRecord> days{MakeDay(Day(2025, 3, 1)), MakeDay(Day(2025, 3, 2))};
    TfrmKQXS window;
    window.LoadFromMemory(days);
    window.show();

    // "Xem KQXS" while open: rebuilt, still open.
    days.push_back(MakeDay(Day(2025, 3, 3)));
    window.LoadFromMemory(days);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.DBGrid1()->model()->rowCount(), 3);
    EXPECT_EQ(Cell(window, 0, 0), QStringLiteral("03/03/2025"));

    // Closing frees the table, hides the window and keeps the caption.
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.DBGrid1()->model()->rowCount(), 0);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kết Quả Xổ Số - Tổng: 3 ngày"));

    window.LoadFromMemory(days);
    window.show();
    EXPECT_EQ(window.DBGrid1()->model()->rowCount(), 3);
    EXPECT_EQ(Cell(window, 2, 0), QStringLiteral("01/03/2025"));
}

TEST_F(KQXSWindowTest, EscapeAlsoFreesTheTable) {
    const std::vector<TKQXSRecord> days{MakeDay(Day(2025, 3, 1))};
    TfrmKQXS window;
    window.LoadFromMemory(days);
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.DBGrid1()->model()->rowCount(), 0);
}

} // namespace

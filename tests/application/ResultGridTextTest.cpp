// The main window's words about its result grid: what the titles count and
// the chance sentence under the rows.
#include "application/ResultGridText.h"

#include "application/KiemDinhText.h"
#include "engine/ResultSlot.h"
#include "engine/SortOrder.h"

#include <QSet>
#include <gtest/gtest.h>

// Checks the wording around the result grid: column tips, the sentence on a row's chance, and the
// notice after saving rows. The tips are tied to the measure list through GetSortColumn and
// SlotIndex, so reordering one without the other fails here. The sentences take their locale as an
// argument, which decides both grouping and the decimal sign.
TEST(ResultColumnTip, EveryColumnSaysWhatItCountsAndEachMeasureByItsName) {
    QSet<QString> tips;
    // The bound is inclusive because the grid has one column more than there are result slots.
    for (int column = 0; column <= kResultSlotCount; ++column) {
        const QString tip = ResultColumnTip(column);
        EXPECT_FALSE(tip.isEmpty()) << column;
        EXPECT_TRUE(tip[0].isUpper()) << tip.toStdString();
        tips.insert(tip);
    }
    EXPECT_EQ(tips.size(), kResultSlotCount + 1); // no two alike
    // The list's items name the columns they rank by.
    for (int item = 0; item < KieuThongKeItems().size(); ++item)
        EXPECT_TRUE(ResultColumnTip(SlotIndex(GetSortColumn(item)))
                        .startsWith(KieuThongKeItems()[item] + QStringLiteral(": ")))
            << item;
    EXPECT_TRUE(
        ResultColumnTip(SlotIndex(ResultSlot::Win)).startsWith(QStringLiteral("Số ngày về: ")));
    // A column just outside either end yields an empty text.
    EXPECT_EQ(ResultColumnTip(-1), QString());
    EXPECT_EQ(ResultColumnTip(kResultSlotCount + 1), QString());
}

TEST(ChanceRowSentence, NamesTheSetItsRankAndTheShareAsTheGridWritesIt) {
    const QLocale vietnamese(QLocale::Vietnamese, QLocale::Vietnam);
    struct Case {
        const char* set;
        int rank;
        int64_t count, histories;
        QLocale locale;
        const char* sentence;
    };
    // The share is count over histories: 387/500 is 77,40% and 49/10000 is 0,49%. Of these, just
    // the 0,49% earns the "hiếm khi" verdict. Rank 1 reads "đứng đầu" and leaves out the bracketed
    // rank.
    const Case cases[] = {
        {"69,35,34", 1, 387, 500, vietnamese,
         "Bộ 69,35,34: 77,40% trong 500 lần thử ngẫu nhiên có bộ đứng đầu tốt bằng hoặc hơn — "
         "không khác ngẫu nhiên."},
        // Grouped as the locale groups; a row ranked lower by the run says so.
        {"12,34", 1234, 49, 10000, vietnamese,
         "Bộ 12,34 (hạng 1.234 của lần chạy): 0,49% trong 10.000 lần thử ngẫu nhiên có bộ hạng "
         "1.234 tốt bằng hoặc hơn — hiếm khi ngẫu nhiên."},
        {"07", 3, 100, 100, QLocale::c(),
         "Bộ 07 (hạng 3 của lần chạy): 100.00% trong 100 lần thử ngẫu nhiên có bộ hạng 3 tốt "
         "bằng hoặc hơn — không khác ngẫu nhiên."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            ChanceRowSentence(QString::fromUtf8(c.set), c.rank, c.count, c.histories, c.locale),
            QString::fromUtf8(c.sentence));
}

TEST(SavedRowsText, GroupsTheCountAndShortensALongPathFromItsStart) {
    const QLocale vietnamese(QLocale::Vietnamese, QLocale::Vietnam);
    struct Case {
        int rows;
        const char* path;
        // Limits the path alone, not the whole sentence.
        int maxChars;
        const char* text;
    };
    // Whole leading folders give way to "…" until the rest fits: "…/2026/ketqua.csv" is 17
    // characters, and one more folder would make 23, over the 20 allowed. A length equal to the
    // limit fits, as the 12 of "…/ketqua.csv" shows. The file name is never cut, even when it
    // alone is longer than the limit.
    const Case cases[] = {
        {500, "/home/an/ketqua.csv", 60, "Đã lưu 500 dòng vào /home/an/ketqua.csv"},
        {1500, "/home/an/Tài liệu/xổ số/2026/ketqua.csv", 20,
         "Đã lưu 1.500 dòng vào …/2026/ketqua.csv"},
        {7, "/home/an/Tài liệu/ketqua.csv", 12, "Đã lưu 7 dòng vào …/ketqua.csv"},
        {7, "/a/a-very-long-file-name.csv", 10, "Đã lưu 7 dòng vào …/a-very-long-file-name.csv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SavedRowsText(c.rows, QString::fromUtf8(c.path), vietnamese, c.maxChars),
                  QString::fromUtf8(c.text));
}

// The tools on the working list of lô, driven through the window.
#include "tests/ui/MainWindowFixture.h"

#include <QClipboard>
#include <QDateEdit>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTest>

namespace {
// Goes through key events instead of setPlainText, so the memo's own key handling takes part.
// Deleting the selection first makes the text replace what was there; an empty text sends no
// further keys and leaves the memo empty.
void SetMemo(QPlainTextEdit* memo, const QString& text) {
    memo->setFocus();
    memo->selectAll();
    QTest::keyClick(memo, Qt::Key_Delete);
    QTest::keyClicks(memo, text);
}
} // namespace

TEST_F(MainWindowTest, FilterCollectsTheFirstLoOfTheShownSets) {
    window = openWindow();
    typeInto("edtSoLoTren1Bo", QStringLiteral("3"));
    typeInto("edtSoKetQuaHienThi", QStringLiteral("20"));
    typeInto("edtSoConLoCanLoc", QStringLiteral("6"));
    click("btnThongKe");
    // The expectations below read the grid, so the run has to be over first; a timeout ends the
    // test here.
    ASSERT_TRUE(waitIdle());
    // Rebuilds the filter's answer from the grid as it stands at the call, so a call after a
    // re-sort follows the new order. Rows are read from the top and a lô already taken is skipped:
    // rows "01,02,03" and "02,03,04" with count 4 give "01, 02, 03, 04". Rows that run out first
    // give a shorter list.
    auto expectedMemo = [this](int count) {
        QStringList lo;
        for (int row = 0; row < gridRows() && lo.size() < count; ++row)
            for (const QString& piece : gridRow(row)[1].split(u','))
                if (lo.size() < count && !lo.contains(piece))
                    lo.append(piece);
        return lo.join(QStringLiteral(", "));
    };
    QPlainTextEdit* memo = control<QPlainTextEdit>("edtLoCanLoc");
    EXPECT_EQ(memo->toPlainText(), expectedMemo(6)); // shown with the rows

    clickTitle(ResultSlot::MaxGan); // the filter reads the rows in their current order
    // Twenty rows of 3 lô hold at most 60 pieces, so a count of 100 cannot cut the list: every
    // distinct lô is expected.
    typeInto("edtSoConLoCanLoc", QStringLiteral("100"));
    click("btnLocLo");
    EXPECT_EQ(memo->toPlainText(), expectedMemo(100));
    EXPECT_EQ(control<QTableView>("DBGrid1")->currentIndex().row(), 0);

    // Count 0 leaves the memo; a count that is not a number means 10.
    SetMemo(memo, QStringLiteral("01, 02"));
    typeInto("edtSoConLoCanLoc", QStringLiteral("0"));
    click("btnLocLo");
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("01, 02"));
    // setText is not held back by a validator as key strokes can be, so the letters do reach the
    // field.
    control<QLineEdit>("edtSoConLoCanLoc")->setText(QStringLiteral("mười"));
    click("btnLocLo");
    EXPECT_EQ(memo->toPlainText(), expectedMemo(10));
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_F(MainWindowTest, HitCheckScoresTheMemoOnTheChosenDay) {
    window = openWindow();
    control<QDateEdit>("dtpNgayThongKe")->setDate(knownDay());
    QPlainTextEdit* memo = control<QPlainTextEdit>("edtLoCanLoc");
    // The caption reads hits/pieces. Hits count repeats, so two lô can score 3. The trailing comma
    // in "12,13," leaves an empty piece that still counts, hence 3, while an empty memo has 0
    // pieces, not 1.
    const std::pair<const char*, const char*> cases[] = {
        {"27, 05", "Số Nháy Trúng: 3/2 Lô."},
        {"07", "Số Nháy Trúng: 1/1 Lô."}, // the prize written as 7
        {"12,13,", "Số Nháy Trúng: 0/3 Lô."},
        {"", "Số Nháy Trúng: 0/0 Lô."},
    };
    for (const auto& [typed, caption] : cases) {
        SetMemo(memo, QString::fromUtf8(typed));
        click("btnTinhTrung");
        EXPECT_EQ(text("lblSoNhayTrung"), QString::fromUtf8(caption)) << typed;
    }
    // Enter adds no line break to the memo.
    SetMemo(memo, QStringLiteral("27"));
    // A line break let through would leave "27\n,05". As Enter cannot make one, the two-line case
    // below sets its text directly.
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral(",05"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("27,05"));
    // Two lines without a comma are one piece that is no number.
    memo->setPlainText(QStringLiteral("27\n05"));
    click("btnTinhTrung");
    EXPECT_EQ(text("lblSoNhayTrung"), QStringLiteral("Số Nháy Trúng: 0/1 Lô."));

    // A date past the stored days has no result to score; the caption then gives just the number
    // of pieces, and "x" counts among the 2.
    control<QDateEdit>("dtpNgayThongKe")->setDate(firstDay().addDays(kDays + 5));
    SetMemo(memo, QStringLiteral("27, x"));
    click("btnTinhTrung");
    EXPECT_EQ(text("lblSoNhayTrung"), QStringLiteral("Chưa Có Kết Quả, Số Lượng:2 Lô"));
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_F(MainWindowTest, SortRewritesTheMemoOrSaysWhyNot) {
    window = openWindow();
    QPlainTextEdit* memo = control<QPlainTextEdit>("edtLoCanLoc");
    // A null message means the sort must succeed silently. In the first case 5 is padded to 05, x
    // and 120 are dropped, and both duplicates stay. In the refused cases the memo must keep its
    // text exactly.
    struct Case {
        const char* memo;
        const char* after;
        const char* message;
    } cases[] = {
        {"37, 5, 05,x, 120,37", "05, 05, 37, 37", nullptr},
        {"   ", "   ", "Không có dữ liệu để sắp xếp!"},
        {"12\n13", "12\n13", "Không tìm thấy số hợp lệ để sắp xếp!"},
    };
    for (const Case& c : cases) {
        // Messages pile up across cases, and the comparison below is on the whole list.
        messages.messages.clear();
        memo->setPlainText(QString::fromUtf8(c.memo));
        const QString captionBefore = text("lblSoNhayTrung");
        click("btnSortLo");
        EXPECT_EQ(memo->toPlainText(), QString::fromUtf8(c.after)) << c.memo;
        EXPECT_EQ(messages.messages,
                  c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{})
            << c.memo;
        EXPECT_EQ(text("lblSoNhayTrung"), captionBefore); // no hit check
    }
}

TEST_F(MainWindowTest, CopyPutsTheTrimmedMemoOnTheClipboard) {
    window = openWindow();
    QPlainTextEdit* memo = control<QPlainTextEdit>("edtLoCanLoc");
    // A known text on the clipboard shows that the refused copy left it alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    memo->setPlainText(QStringLiteral(" \n"));
    click("btnCopyBoLo");
    EXPECT_EQ(messages.messages, QStringList{QStringLiteral("Không có dữ liệu để copy!")});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    messages.messages.clear();
    memo->setPlainText(QStringLiteral("  12, 13\n"));
    click("btnCopyBoLo");
    EXPECT_EQ(messages.messages, QStringList{QStringLiteral("Đã copy vào clipboard thành công!")});
    // Just the ends are trimmed; the space after the comma stays.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("12, 13"));
}

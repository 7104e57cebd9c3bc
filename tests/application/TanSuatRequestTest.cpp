// Reading a field's whole number and opening the frequency window on a row,
// tested without a window.
#include "application/TanSuatRequest.h"
#include "application/NumberInput.h"
#include "core/KqxsError.h"

#include <gtest/gtest.h>

namespace {

// Gives the text of whatever requireInteger throws, or an empty string when it accepts the text. A
// faulty input that slips through therefore shows up as an empty message against the expected one.
QString FaultOf(const QString& text) {
    try {
        requireInteger(text);
    } catch (const std::exception& e) {
        return ErrorMessage(e);
    }
    return QString();
}

// The fields besides BoLo get fixed values, so the tests vary just the set text: "12,34" stands
// for a usable row, and a null QString for a row without a set.
ResultRow Row(const QString& boLo) {
    ResultRow row;
    row.STT = 3;
    row.BoLo = boLo;
    row.Win = 5;
    row.TyLeWin = QStringLiteral("50.00%");
    row.TongSoNhay = 12;
    row.ChomGan = 2;
    return row;
}

} // namespace

// Both windows read their number fields by one rule: blanks and control
// characters around the number go, anything else makes it no number, and the
// fault quotes the text as it was typed.
TEST(RequireInteger, ReadsTheNumberOrQuotesTheTypedText) {
    // 2147483647 is the largest 32-bit int and must still be read; 2147483648, one more, is in the
    // refused list below, so an overflow is a fault and not a wrapped number.
    const std::pair<const char*, int> numbers[] = {{"12", 12},     {" 12\t", 12},
                                                   {"+7", 7},      {"-3", -3},
                                                   {"\r\n0\n", 0}, {"2147483647", 2147483647}};
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(requireInteger(QString::fromUtf8(text)), value) << text;
    // Blanks inside the number ("1 2"), a fraction, a hex prefix and a digit from outside ASCII
    // are refused as well, so trimming the ends is the one leniency.
    for (const char* text : {"", "  ", "abc", "9x", "1 2", "1.5", "0x10", "2147483648", "٣"}) {
        const QString typed = QString::fromUtf8(text);
        // The untrimmed text goes into the expected message: for two blanks the quotes must hold
        // both blanks.
        EXPECT_EQ(FaultOf(typed), QStringLiteral("'%1' không phải là số nguyên hợp lệ").arg(typed))
            << text;
    }
}

TEST(CheckTanSuatOpening, FirstFaultInOrder) {
    const ResultRow row = Row(QStringLiteral("12,34"));
    const ResultRow noSet = Row(QString());
    // Several cases hold more than one fault, so the message shows which check comes first. With
    // no row, the two "x" fields and the missing days go unmentioned; "x1" without days reports
    // the number; "0" without days reports the missing days, and turns into the day count fault
    // once days are there.
    const struct {
        const ResultRow* row;
        const char* dayCount;
        const char* threshold;
        bool haveDays;
        const char* message;
    } cases[] = {
        {nullptr, "x", "x", false, "Không có dữ liệu để hiển thị tần suất!"},
        {&noSet, "x", "x", false, "Dòng này không có dữ liệu bộ lô!"},
        {&row, "x1", "1", false, "Lỗi đọc dữ liệu: 'x1' không phải là số nguyên hợp lệ"},
        {&row, "30", " ", true, "Lỗi đọc dữ liệu: ' ' không phải là số nguyên hợp lệ"},
        {&row, "0", "1", false, "Không có dữ liệu KQXS để tính toán tần suất!"},
        {&row, "0", "1", true, "Số ngày thống kê phải lớn hơn 0!"},
        {&row, "-5", "1", true, "Số ngày thống kê phải lớn hơn 0!"},
    };
    for (const auto& c : cases) {
        const TanSuatOpening opening =
            checkTanSuatOpening(c.row, {c.dayCount, c.threshold, 45000}, c.haveDays);
        // A refusal carries a message and no request, so a caller can tell the two outcomes apart
        // by the request alone.
        EXPECT_FALSE(opening.request) << c.message;
        EXPECT_EQ(opening.message, QString::fromUtf8(c.message));
    }
}

TEST(CheckTanSuatOpening, TheRequestCarriesTheRowAndTheInputs) {
    const ResultRow row = Row(QStringLiteral("12,34"));
    const TanSuatOpening opening =
        checkTanSuatOpening(&row, {QStringLiteral(" 30 "), QStringLiteral("2"), 45000}, true);
    // This has to be an ASSERT, because the lines below dereference the request.
    ASSERT_TRUE(opening.request);
    EXPECT_TRUE(opening.message.isEmpty());
    EXPECT_EQ(opening.request->row, row);
    EXPECT_EQ(opening.request->chosenDay, 45000);
    EXPECT_EQ(opening.request->dayCount, 30);
    EXPECT_EQ(opening.request->threshold, 2);
    EXPECT_FALSE(opening.request->runDays);
}

#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <cstdint>

// The plain words beside a ranking's chance shares.

// Chance histories a ranking is set beside: the window's default, and the most
// the window and kqxs-thongke take.
inline constexpr int kDefaultChanceHistories = 100;
inline constexpr int kMaxChanceHistories = 100000;

// Below this share (5 %) a row is rarely matched by chance.
bool RarelyChance(int64_t count, int64_t histories);

// The sentence for row 1: `count` of `histories` chance histories had a best
// set as good or better. "Bộ đứng đầu: 77,40 % lịch sử ngẫu nhiên (M = 400) có
// bộ tốt bằng hoặc hơn — không khác ngẫu nhiên." (or "— hiếm khi ngẫu nhiên.").
QString ChanceSentence(int64_t count, int64_t histories, QChar decimalSeparator);

// The progress of the histories: "Ngẫu nhiên: 37/100 lịch sử (45%)", the
// counts grouped by the locale, the per cent of their sets evaluated.
QString ChanceProgressText(int64_t done, int64_t histories, int percent, const QLocale& locale);

// Title of the chance column in the tables and the CSV of kqxs-thongke.
inline constexpr char kChanceFieldName[] = "NgauNhien";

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

// How far the histories are.
struct ChanceProgress {
    int64_t done = 0; // histories searched
    int64_t histories = 0;
    int64_t setsDone = 0; // sets evaluated over all histories, the finer pace
    int64_t setsTotal = 0;
    int elapsedSeconds = 0;
};

// "Ngẫu nhiên: 37/100 lịch sử", the counts grouped by the locale.
QString ChanceCountText(int64_t done, int64_t histories, const QLocale& locale);

// The counts with the time as a statistics run tells it, the time left at
// the pace of the sets evaluated: "Ngẫu nhiên: 37/100 lịch sử — 12 giây — còn
// khoảng 20 giây".
QString ChanceProgressText(const ChanceProgress& progress, const QLocale& locale);

// Title of the chance column in the tables and the CSV of kqxs-thongke.
inline constexpr char kChanceFieldName[] = "NgauNhien";

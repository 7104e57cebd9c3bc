#pragma once

#include <QChar>
#include <QString>
#include <cstdint>

// The plain words beside a ranking's chance shares.

// Below this share (5 %) a row is rarely matched by chance.
bool RarelyChance(int64_t count, int64_t histories);

// The sentence for row 1: `count` of `histories` chance histories had a best
// set as good or better. "Bộ đứng đầu: 77,40 % lịch sử ngẫu nhiên (M = 400) có
// bộ tốt bằng hoặc hơn — không khác ngẫu nhiên." (or "— hiếm khi ngẫu nhiên.").
QString ChanceSentence(int64_t count, int64_t histories, QChar decimalSeparator);

// Title of the chance column in the tables and the CSV of kqxs-thongke.
inline constexpr char kChanceFieldName[] = "NgauNhien";

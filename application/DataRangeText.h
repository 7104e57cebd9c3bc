#pragma once

#include "core/NgayText.h"

#include <QString>

// What a statistics run says about the days it stands on: the range it used
// and, when the stored days end well before the day asked for, a warning that
// the results file is old.

// "Dùng 30 ngày: 24/07/2026 – 22/08/2026" (oldest first; one day: that day).
QString UsedDaysText(int count, DayNumber oldest, DayNumber newest);

// Days the newest stored day may lie before the day asked for without a
// warning: a draw is published at 18:45, so yesterday's or the day before's
// may be the newest on a normal day.
inline constexpr int kStaleDataDays = 2;

// "Cảnh báo: dữ liệu chỉ đến 22/08/2026 (118 ngày trước ngày thống kê); chạy
// kqxs-update để cập nhật." when `newest` is more than kStaleDataDays before
// `asked` (the chosen day, or today); empty otherwise or without a stored day.
QString StaleDataWarning(DayNumber newest, DayNumber asked);

#pragma once

#include "core/KQXSRecord.h"

#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

// Texts that say what the main window's rows and data are: the days a run
// used, a run stopped before its end, the time a long run still needs and the
// outcome of the start-up update. Plain functions, so that each is tested
// without a window.
namespace RunStatusText {

// "Từ dd/mm/yyyy đến dd/mm/yyyy": the oldest and newest draw day of a run.
QString RunRange(DayNumber first, DayNumber last);

// "Đã dừng: đã xét 0,30% số bộ": a stopped run's rows come from the share
// of sets decided before the stop. Shares below 0.01 % read "dưới 0,01%".
QString Stopped(int64_t done, int64_t total, const QLocale& locale);

// The elapsed time, and once a share of the sets is done an estimate of the
// time left: "12 giây", "1 phút 4 giây — còn khoảng 3 phút 5 giây"; beyond a
// week "còn rất lâu (hơn 1 tuần)".
QString ElapsedWithEstimate(int elapsedSeconds, int64_t done, int64_t total);
// Whole seconds left at the pace so far; nothing before the pace is known.
std::optional<int64_t> SecondsLeft(int elapsedSeconds, int64_t done, int64_t total);

// What the start-up update did.
struct UpdateOutcome {
    bool ran = false;       // some day was missing and an update started
    bool completed = false; // it reported its end before the wait ran out
    bool success = false;   // its completion's success flag
    int total = 0;          // days it set out to fetch (0: unknown)
    int processed = 0;      // days its completion reports as processed
    int notStored = 0;      // days of its range still without a stored draw
};

// After an update that failed (no completion, success false, fewer days
// processed than it set out to fetch) or left days of its range without a
// stored draw: "Không cập nhật được — dữ liệu đến dd/mm/yyyy" when it stored
// no day, "Cập nhật thiếu n/m ngày — dữ liệu đến dd/mm/yyyy" when it stored
// only part of them. Empty when it did not run or stored every day.
QString UpdateOutcomeText(const UpdateOutcome& outcome, DayNumber newestStored,
                          const QLocale& locale);

// A settings file (KQXSUpdater.ini) that is there but could not be read,
// with `reason` as the reader gave it: "Không đọc được file cài đặt <path>:
// <reason>; dùng giá trị mặc định". Empty when the reason is. The window
// shows it beside the update's outcome, the tools on stderr.
QString SettingsProblemText(const QString& path, const QString& reason);

// "Cập nhật khi khởi động đang tắt": the settings ([AutoUpdate] AtStart=0)
// keep the start from fetching the missing days.
QString UpdateAtStartOffText();

} // namespace RunStatusText

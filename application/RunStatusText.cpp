#include "application/RunStatusText.h"

#include "application/RunText.h"
#include "core/NumberText.h"

#include <QDir>
#include <algorithm>
#include <cmath>

namespace RunStatusText {

QString RunRange(DayNumber first, DayNumber last) {
    return QStringLiteral("Từ %1 đến %2").arg(FormatDayDmy(first), FormatDayDmy(last));
}

QString Stopped(int64_t done, int64_t total, const QLocale& locale) {
    const double share = total > 0
                             ? 100.0 * static_cast<double>(std::clamp<int64_t>(done, 0, total)) /
                                   static_cast<double>(total)
                             : 0.0;
    // A stop early in a long run decides a tiny share: "0,00%" would read as
    // nothing at all.
    const QString shown = share > 0.0 && share < 0.01
                              ? QStringLiteral("dưới %1").arg(locale.toString(0.01, 'f', 2))
                              : locale.toString(share, 'f', 2);
    return QStringLiteral("Đã dừng: đã xét %1% số bộ").arg(shown);
}

std::optional<int64_t> SecondsLeft(int elapsedSeconds, int64_t done, int64_t total) {
    // A pace taken over less than two seconds or before any set is done says
    // nothing yet.
    if (elapsedSeconds < 2 || done <= 0 || total <= 0 || done > total)
        return std::nullopt;
    const double left = static_cast<double>(elapsedSeconds) * static_cast<double>(total - done) /
                        static_cast<double>(done);
    if (!(left < 1e12))
        return std::nullopt;
    return static_cast<int64_t>(std::ceil(left));
}

QString ElapsedWithEstimate(int elapsedSeconds, int64_t done, int64_t total) {
    const QString elapsed = FormatElapsedTime(elapsedSeconds);
    const std::optional<int64_t> left = SecondsLeft(elapsedSeconds, done, total);
    if (!left)
        return elapsed;
    // Beyond a week an estimate is no help: no one waits for such a run.
    constexpr int64_t kLongest = 7LL * 24 * 3600;
    if (*left > kLongest)
        return elapsed + QStringLiteral(" — còn rất lâu (hơn 1 tuần)");
    return elapsed + QStringLiteral(" — còn khoảng ") + FormatElapsedTime(static_cast<int>(*left));
}

QString UpdateOutcomeText(const UpdateOutcome& outcome, DayNumber newestStored,
                          const QLocale& locale) {
    if (!outcome.ran)
        return {};
    // The brief outcome of the completion, and what the results file holds
    // afterwards: days still missing are told even when the update called
    // itself a success (every source failing on the latest days only).
    const bool succeeded = outcome.completed && outcome.success &&
                           outcome.processed >= outcome.total && outcome.notStored == 0;
    if (succeeded)
        return {};
    const QString dataAge =
        newestStored > 0 ? QStringLiteral(" — dữ liệu đến %1").arg(FormatDayDmy(newestStored))
                         : QStringLiteral(" — chưa có dữ liệu");
    const int stored = std::max(0, outcome.total - outcome.notStored);
    if (outcome.total <= 0 || stored == 0)
        return QStringLiteral("Không cập nhật được") + dataAge;
    if (stored >= outcome.total)
        return {};
    return QStringLiteral("Cập nhật thiếu %1/%2 ngày")
               .arg(FormatGrouped(outcome.total - stored, locale),
                    FormatGrouped(outcome.total, locale)) +
           dataAge;
}

QString SettingsProblemText(const QString& path, const QString& reason) {
    if (reason.isEmpty())
        return {};
    return QStringLiteral("Không đọc được file cài đặt %1: %2; dùng giá trị mặc định")
        .arg(QDir::toNativeSeparators(path), reason);
}

QString UpdateAtStartOffText() {
    return QStringLiteral("Cập nhật khi khởi động đang tắt");
}

} // namespace RunStatusText

#include "application/ChanceText.h"

#include "application/RunStatusText.h"
#include "core/NumberText.h"
#include "engine/SetMeasures.h"

#include <algorithm>

bool RarelyChance(int64_t count, int64_t histories) {
    // count / histories < 1 / 20, without a division.
    return count * 20 < histories;
}

QString ChanceSentence(int64_t count, int64_t histories, QChar decimalSeparator) {
    const int64_t hundredths = RoundedHundredths(count * 100, std::max<int64_t>(1, histories));
    return QStringLiteral("Bộ đứng đầu: %1 % lịch sử ngẫu nhiên (M = %2) có bộ tốt bằng hoặc "
                          "hơn — %3.")
        .arg(HundredthsText(hundredths, decimalSeparator))
        .arg(histories)
        .arg(RarelyChance(count, histories) ? QStringLiteral("hiếm khi ngẫu nhiên")
                                            : QStringLiteral("không khác ngẫu nhiên"));
}

QString ChanceCountText(int64_t done, int64_t histories, const QLocale& locale) {
    return QStringLiteral("Ngẫu nhiên: %1/%2 lịch sử")
        .arg(FormatGrouped(done, locale), FormatGrouped(histories, locale));
}

QString ChanceProgressText(const ChanceProgress& p, const QLocale& locale) {
    // A history is searched whole on one thread, so the histories done move
    // in steps; the sets evaluated give the pace from the first seconds on.
    return ChanceCountText(p.done, p.histories, locale) + QStringLiteral(" — ") +
           RunStatusText::ElapsedWithEstimate(p.elapsedSeconds, p.setsDone, p.setsTotal);
}

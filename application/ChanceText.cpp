#include "application/ChanceText.h"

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

QString ChanceProgressText(int64_t done, int64_t histories, int percent, const QLocale& locale) {
    return QStringLiteral("Ngẫu nhiên: %1/%2 lịch sử (%3%)")
        .arg(FormatGrouped(done, locale), FormatGrouped(histories, locale))
        .arg(percent);
}

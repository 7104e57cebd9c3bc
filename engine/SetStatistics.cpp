#include "SetStatistics.h"

#include "NumberOrder.h"

#include <algorithm>

int64_t RoundedHundredths(int64_t numerator, int64_t denominator) {
    // round(x * 100) with halves up is floor((200 * num + den) / (2 * den)). A
    // double would show 0.625 as 0.62 (0.625 is exact, but 5/8 * 100 printed with
    // "%.2f" rounds half to even) and 3.125 likewise; integers never miss.
    return (200 * numerator + denominator) / (2 * denominator);
}

QString HundredthsText(int64_t hundredths, QChar decimalSeparator) {
    const int64_t whole = hundredths / 100;
    const int fraction = static_cast<int>(hundredths % 100);
    return QString::number(whole) + decimalSeparator +
           QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
}

SetMeasures EvaluateSet(const DayTable& table, const int* lo, int k, int threshold) {
    const int days = table.days();
    SetMeasures m;
    int32_t longestHitRun = 0;
    int32_t longestMissRun = 0;
    int64_t missRunSum = 0;
    int64_t missRunCount = 0;
    int32_t runLength = 0;
    bool previousHit = false;

    for (int d = 0; d < days; ++d) {
        int64_t count = 0;
        for (int i = 0; i < k; ++i)
            count += table.at(d, lo[i]);
        const bool hit = count >= threshold;
        m.TongSoNhay += count;
        if (hit)
            ++m.Win;
        if (d == 0) {
            runLength = 1;
        } else if (hit == previousHit) {
            ++runLength;
        } else {
            // The run that ended yesterday is complete.
            if (previousHit) {
                longestHitRun = std::max(longestHitRun, runLength);
            } else {
                longestMissRun = std::max(longestMissRun, runLength);
                missRunSum += runLength;
                ++missRunCount;
            }
            runLength = 1;
        }
        previousHit = hit;
    }

    m.DangThong = previousHit ? runLength : 0;
    m.DangGan = previousHit ? 0 : runLength;
    m.MaxThong = longestHitRun;
    m.MaxGan = longestMissRun;
    m.ChomGan = std::max(0, m.MaxGan - m.DangGan);
    m.Miss = days - m.Win;
    m.TyLeWinHundredths = RoundedHundredths(static_cast<int64_t>(m.Win) * 100, days);
    m.TyLeVeDeuHundredths = missRunCount > 0 ? RoundedHundredths(missRunSum, missRunCount) : 0;
    return m;
}

int64_t MeasureValue(const SetMeasures& m, int slot) {
    switch (slot) {
    case 2:
        return m.Win;
    case 3:
        return m.Miss;
    case 4:
        return m.TyLeWinHundredths;
    case 6:
        return m.TyLeVeDeuHundredths;
    case 7:
        return m.MaxThong;
    case 8:
        return m.DangThong;
    case 9:
        return m.MaxGan;
    case 10:
        return m.DangGan;
    case 11:
        return m.ChomGan;
    default:
        return m.TongSoNhay;
    }
}

ResultRow MakeResultRow(int64_t rank, int k, const SetMeasures& m, QChar decimalSeparator) {
    int positions[kMaxSetSize];
    CombinationByRank(rank, 100, k, positions);
    ResultRow row;
    row.STT = rank;
    row.BoLo = SetText(positions, k);
    row.Win = m.Win;
    row.Miss = m.Miss;
    row.TyLeWin = HundredthsText(m.TyLeWinHundredths, decimalSeparator) + QLatin1Char('%');
    row.TongSoNhay = m.TongSoNhay;
    row.TyLeVeDeu = HundredthsText(m.TyLeVeDeuHundredths, decimalSeparator);
    row.MaxThong = m.MaxThong;
    row.DangThong = m.DangThong;
    row.MaxGan = m.MaxGan;
    row.DangGan = m.DangGan;
    row.ChomGan = m.ChomGan;
    return row;
}

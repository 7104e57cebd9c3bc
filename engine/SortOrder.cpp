#include "engine/SortOrder.h"

#include <algorithm>
#include <cmath>

ResultSlot GetSortColumn(int kieuThongKeIndex) {
    switch (kieuThongKeIndex) {
    case 1:
        return ResultSlot::Win;
    case 2:
        return ResultSlot::TyLeVeDeu;
    case 3:
        return ResultSlot::DangGan;
    case 4:
        return ResultSlot::ChomGan;
    default:
        return ResultSlot::TongSoNhay;
    }
}

int GetSortDirection(int sapXepIndex) {
    return sapXepIndex == 1 ? 1 : -1;
}

namespace {

// A two-decimal text as a number; "," and "." both separate the decimals, and a
// text that does not read as a number counts as 0. A trailing "%" is allowed so
// that TyLeWin reads too.
double ReadDecimal(const QString& text) {
    QString t = text.trimmed();
    if (t.endsWith(QLatin1Char('%')))
        t.chop(1);
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok ? value : 0.0;
}

int CompareNumbers(double a, double b) {
    const double tolerance = std::max(1e-12, 1e-12 * std::min(std::fabs(a), std::fabs(b)));
    if (std::fabs(a - b) <= tolerance)
        return 0;
    return a < b ? -1 : 1;
}

template <typename T> int CompareValues(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareSlot(const ResultRow& a, const ResultRow& b, ResultSlot slot) {
    switch (KindOf(slot)) {
    case SlotKind::DayCount:
        return CompareValues(IntegerSlot(a, slot), IntegerSlot(b, slot));
    case SlotKind::Percent:
        return CompareNumbers(ReadDecimal(a.TyLeWin), ReadDecimal(b.TyLeWin));
    case SlotKind::MeanGap:
        return CompareNumbers(ReadDecimal(a.TyLeVeDeu), ReadDecimal(b.TyLeVeDeu));
    case SlotKind::Rank:
    case SlotKind::SetText:
    case SlotKind::Appearances:
        break;
    }
    // The rank and the set order by the total appearances.
    return CompareValues(a.TongSoNhay, b.TongSoNhay);
}

} // namespace

int CompareResults(const ResultRow& a, const ResultRow& b, ResultSlot sortSlot, int sortDirection) {
    const int outcome = CompareSlot(a, b, sortSlot) * (sortDirection >= 0 ? 1 : -1);
    if (outcome != 0)
        return outcome;
    return CompareValues(a.STT, b.STT);
}

bool ResultComesBefore(const ResultRow& a, const ResultRow& b, ResultSlot sortSlot,
                       int sortDirection) {
    return CompareResults(a, b, sortSlot, sortDirection) < 0;
}

#include "SortOrder.h"

#include <algorithm>
#include <cmath>

int GetSortColumn(int kieuThongKeIndex) {
    switch (kieuThongKeIndex) {
    case 1:
        return kSlotWin;
    case 2:
        return kSlotTyLeVeDeu;
    case 3:
        return kSlotDangGan;
    case 4:
        return kSlotChomGan;
    default:
        return kSlotTongSoNhay;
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

int CompareSlot(const ResultRow& a, const ResultRow& b, int slot) {
    switch (slot) {
    case 2:
        return CompareValues(a.Win, b.Win);
    case 3:
        return CompareValues(a.Miss, b.Miss);
    case 4:
        return CompareNumbers(ReadDecimal(a.TyLeWin), ReadDecimal(b.TyLeWin));
    case 6:
        return CompareNumbers(ReadDecimal(a.TyLeVeDeu), ReadDecimal(b.TyLeVeDeu));
    case 7:
        return CompareValues(a.MaxThong, b.MaxThong);
    case 8:
        return CompareValues(a.DangThong, b.DangThong);
    case 9:
        return CompareValues(a.MaxGan, b.MaxGan);
    case 10:
        return CompareValues(a.DangGan, b.DangGan);
    case 11:
        return CompareValues(a.ChomGan, b.ChomGan);
    default:
        return CompareValues(a.TongSoNhay, b.TongSoNhay);
    }
}

} // namespace

int CompareResults(const ResultRow& a, const ResultRow& b, int sortSlot, int sortDirection) {
    const int outcome = CompareSlot(a, b, sortSlot) * (sortDirection >= 0 ? 1 : -1);
    if (outcome != 0)
        return outcome;
    return CompareValues(a.STT, b.STT);
}

bool ResultComesBefore(const ResultRow& a, const ResultRow& b, int sortSlot, int sortDirection) {
    return CompareResults(a, b, sortSlot, sortDirection) < 0;
}

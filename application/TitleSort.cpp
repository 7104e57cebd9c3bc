/*
 * Puts result rows in the order of one column. The slot's kind picks the comparison: set texts by
 * character, percent and gap texts parsed through the locale and compared with a tolerance, the
 * rest as integers. Each sort ends by rewriting STT from 1, and STT settles ties, so the order
 * left by one sort is the tie order of the next.
 */
#include "application/TitleSort.h"

#include <algorithm>
#include <cmath>

// Matches the whole name, case included, against the slot table in column order.
std::optional<ResultSlot> SlotOfField(const QString& fieldName) {
    for (int column = 0; column < kResultSlotCount; ++column)
        if (fieldName == QLatin1String(kSlotProperties[static_cast<std::size_t>(column)].field))
            return SlotAt(column);
    return std::nullopt;
}

namespace {
int Sign(qint64 a, qint64 b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Character codes compared one by one, a..z folded onto A..Z only; a prefix
// comes before the longer text.
int CompareSetTexts(const QString& a, const QString& b) {
    auto fold = [](char16_t c) -> char16_t { return c >= u'a' && c <= u'z' ? c - 32 : c; };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = fold(a[i].unicode());
        const char16_t cb = fold(b[i].unicode());
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return Sign(a.size(), b.size());
}

// Text that does not parse, empty text included, becomes 0 and so ties with a real zero.
double LocaleNumber(const QString& text, const QLocale& locale) {
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    return ok ? value : 0.0;
}

int CompareNumbers(double a, double b) {
    // The tolerance grows with the smaller magnitude and never drops below 1e-12, which is what
    // applies when either value is 0. Around 50 it is 5e-11, so parsed values differing only by
    // rounding count as equal and fall to the STT tie-break.
    const double tolerance = std::max(1e-12 * std::min(std::fabs(a), std::fabs(b)), 1e-12);
    if (std::fabs(a - b) <= tolerance)
        return 0;
    return a < b ? -1 : 1;
}

// Takes its own copy to cut the first percent sign from; a space left before it, as in "12 %", is
// trimmed by LocaleNumber.
double PercentNumber(QString text, const QLocale& locale) {
    const qsizetype sign = text.indexOf(u'%');
    if (sign >= 0)
        text.remove(sign, 1);
    return LocaleNumber(text, locale);
}

int CompareSlot(const ResultRow& a, const ResultRow& b, ResultSlot slot, const QLocale& locale) {
    switch (KindOf(slot)) {
    case SlotKind::SetText:
        return CompareSetTexts(a.BoLo, b.BoLo);
    case SlotKind::Percent:
        return CompareNumbers(PercentNumber(a.TyLeWin, locale), PercentNumber(b.TyLeWin, locale));
    case SlotKind::MeanGap:
        return CompareNumbers(LocaleNumber(a.TyLeVeDeu, locale), LocaleNumber(b.TyLeVeDeu, locale));
    case SlotKind::Rank:
    case SlotKind::DayCount:
    case SlotKind::Appearances:
        break;
    }
    return Sign(IntegerSlot(a, slot), IntegerSlot(b, slot));
}
} // namespace

int CompareForTitle(const ResultRow& a, const ResultRow& b, ResultSlot slot, int direction,
                    const QLocale& locale) {
    // Direction is applied before the tie-break. Descending, 5 against 3 gives 1 * -1 = -1 and 5
    // comes first; a tie stays 0 and is left to STT.
    const int result = CompareSlot(a, b, slot, locale) * direction;
    return result != 0 ? result : Sign(a.STT, b.STT);
}

namespace {
void Renumber(std::vector<ResultRow>& rows) {
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].STT = static_cast<int64_t>(i + 1);
}
} // namespace

void SortRowsForTitle(std::vector<ResultRow>& rows, ResultSlot slot, int direction,
                      const QLocale& locale) {
    std::stable_sort(rows.begin(), rows.end(), [&](const ResultRow& a, const ResultRow& b) {
        return CompareForTitle(a, b, slot, direction, locale) < 0;
    });
    // Must wait until the sort is done, since the comparer reads the old STT values.
    Renumber(rows);
}

void SortRowsByChance(std::vector<ResultRow>& rows, int direction, const QLocale& locale) {
    std::stable_sort(rows.begin(), rows.end(), [&](const ResultRow& a, const ResultRow& b) {
        const int result =
            CompareNumbers(PercentNumber(a.NgauNhien, locale), PercentNumber(b.NgauNhien, locale)) *
            direction;
        return (result != 0 ? result : Sign(a.STT, b.STT)) < 0;
    });
    Renumber(rows);
}

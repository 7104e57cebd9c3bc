#pragma once

#include "ResultRow.h"

#include <QLocale>
#include <QString>
#include <array>
#include <vector>

// Re-ordering of the collected rows by a click on a column title.

// Table field names by result-row slot; the grid's columns in order.
inline constexpr std::array<const char*, 12> kResultFieldNames = {
    "STT",       "BoLo",     "Win",       "Miss",   "TyLeWin", "TongSoNhay",
    "TyLeVeDeu", "MaxThong", "DangThong", "MaxGan", "DangGan", "ChomGan"};

// The slot of a field name, or -1 for a name that is not a result field.
int SlotOfField(const QString& fieldName);

// The title-click comparer: the slot's values compared, times `direction`
// (-1 descending, +1 ascending); equal values fall back to slot 0 ascending
// whatever the direction, so rows keep their previous relative order.
// Negative when a comes first.
int CompareForTitle(const ResultRow& a, const ResultRow& b, int slot, int direction,
                    const QLocale& locale);

// Sorts the rows by the comparer and renumbers slot 0 from 1.
void SortRowsForTitle(std::vector<ResultRow>& rows, int slot, int direction, const QLocale& locale);

#pragma once

#include "engine/ResultRow.h"

#include <QLocale>
#include <QString>
#include <optional>
#include <vector>

// Re-ordering of the collected rows by a click on a column title.

// The slot of a field name (kSlotProperties); none for a name that is not a
// result field.
std::optional<ResultSlot> SlotOfField(const QString& fieldName);

// The title-click comparer: the slot's values compared, times `direction`
// (-1 descending, +1 ascending); equal values fall back to STT ascending
// whatever the direction, so rows keep their previous relative order.
// Negative when a comes first.
int CompareForTitle(const ResultRow& a, const ResultRow& b, ResultSlot slot, int direction,
                    const QLocale& locale);

// Sorts the rows by their chance shares (NgauNhien read as a number; a row
// without one as 0), ties by STT ascending as above, and renumbers STT from 1.
void SortRowsByChance(std::vector<ResultRow>& rows, int direction, const QLocale& locale);

// Sorts the rows by the comparer and renumbers STT from 1.
void SortRowsForTitle(std::vector<ResultRow>& rows, ResultSlot slot, int direction,
                      const QLocale& locale);

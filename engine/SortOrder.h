#pragma once

#include "ResultRow.h"

// Result row slots that can order a run (the items of cbbKieuThongKe).
inline constexpr int kSlotWin = 2;
inline constexpr int kSlotTongSoNhay = 5;
inline constexpr int kSlotTyLeVeDeu = 6;
inline constexpr int kSlotDangGan = 10;
inline constexpr int kSlotChomGan = 11;

// cbbKieuThongKe index -> slot: 0->5, 1->2, 2->6, 3->10, 4->11, anything else 5.
int GetSortColumn(int kieuThongKeIndex);
// cbbSapXep index -> direction: 1 ("Tăng dần") -> +1, anything else -1.
int GetSortDirection(int sapXepIndex);

// The row comparer: slots 2, 5, 10 and 11 by their integers, slot 6 by the number
// its text shows ("," or "." as separator, unreadable text as 0, equal within
// 1e-12 relative); the outcome times sortDirection; ties by the smaller STT.
// Other slots: the numeric slots 3, 7, 8, 9 by their integers, slot 4 by its
// number; slot 1 or 0 falls back to slot 5.
bool ResultComesBefore(const ResultRow& a, const ResultRow& b, int sortSlot, int sortDirection);
// The same outcome as -1 (a first), 0 (same STT) or +1 (b first).
int CompareResults(const ResultRow& a, const ResultRow& b, int sortSlot, int sortDirection);

#pragma once

#include "engine/ResultRow.h"

// cbbKieuThongKe index -> the slot that orders a run: 0 TongSoNhay, 1 Win,
// 2 TyLeVeDeu, 3 DangGan, 4 ChomGan, anything else TongSoNhay.
ResultSlot GetSortColumn(int kieuThongKeIndex);
// cbbSapXep index -> direction: 1 ("Tăng dần") -> +1, anything else -1.
int GetSortDirection(int sapXepIndex);

// The row comparer: the whole-number slots by their integers, TyLeVeDeu and
// TyLeWin by the number their text shows ("," or "." as separator, unreadable
// text as 0, equal within 1e-12 relative); the outcome times sortDirection; ties
// by the smaller STT. STT and BoLo order as TongSoNhay does.
bool ResultComesBefore(const ResultRow& a, const ResultRow& b, ResultSlot sortSlot,
                       int sortDirection);
// The same outcome as -1 (a first), 0 (same STT) or +1 (b first).
int CompareResults(const ResultRow& a, const ResultRow& b, ResultSlot sortSlot, int sortDirection);

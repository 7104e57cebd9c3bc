#pragma once

#include <QString>
#include <cstdint>

// The measures of one set over a range of calendar dates, as the set frequency
// window shows them in its detail line. Names follow the result row.
struct TDetailedStats {
    int32_t Win = 0;  // hit days
    int32_t Miss = 0; // stored draw days in the range that missed
    QString WinPercent;
    int64_t TongNhay = 0; // sum of the daily appearance counts
    QString TyLeVeDeu;    // mean length of the closed miss runs
    int32_t MaxThong = 0;
    int32_t DangThong = 0;
    int32_t MaxGan = 0;
    int32_t DangGan = 0;
    int32_t ChomGan = 0;

    bool operator==(const TDetailedStats&) const = default;
};

#pragma once

#include "engine/SetMeasures.h"

#include <algorithm>
#include <cstdint>

// The ten measures as they are defined: one set's days fed one at a time, oldest
// first, each with its count of the set's appearances. A day is a hit when its
// count reaches the threshold; the days fall into maximal runs of hits and of
// misses. The run holding the newest day is current (DangThong or DangGan); every
// other run, the oldest included, is completed and feeds MaxThong, MaxGan and the
// mean gap. The plain evaluation (EvaluateSet) and the set frequency window both
// measure through this one tracker, so they cannot disagree.
class RunTracker {
public:
    explicit RunTracker(int32_t threshold) : m_threshold(threshold) {}

    void addDay(int64_t count) {
        const bool hit = count >= m_threshold;
        m_total += count;
        m_wins += hit;
        if (m_days > 0 && hit == m_hit) {
            ++m_run;
        } else {
            if (m_days > 0)
                closeRun();
            m_run = 1;
            m_hit = hit;
        }
        ++m_days;
    }

    int32_t days() const { return m_days; }
    // The measures of the days fed so far; all 0 (and "0.00" texts) without a day.
    SetMeasures measures() const {
        SetMeasures m;
        if (m_days == 0)
            return m;
        m.Win = m_wins;
        m.Miss = m_days - m_wins;
        m.TyLeWinHundredths = RoundedHundredths(static_cast<int64_t>(m_wins) * 100, m_days);
        m.TongSoNhay = m_total;
        m.TyLeVeDeuHundredths =
            m_missRunCount > 0 ? RoundedHundredths(m_missRunSum, m_missRunCount) : 0;
        m.MaxThong = m_longestHitRun;
        m.DangThong = m_hit ? m_run : 0;
        m.MaxGan = m_longestMissRun;
        m.DangGan = m_hit ? 0 : m_run;
        m.ChomGan = std::max(0, m.MaxGan - m.DangGan);
        return m;
    }

private:
    // The run that ended on the previous day is complete.
    void closeRun() {
        if (m_hit) {
            m_longestHitRun = std::max(m_longestHitRun, m_run);
        } else {
            m_longestMissRun = std::max(m_longestMissRun, m_run);
            m_missRunSum += m_run;
            ++m_missRunCount;
        }
    }

    int32_t m_threshold;
    int32_t m_days = 0;
    int32_t m_wins = 0;
    int64_t m_total = 0;
    int32_t m_run = 0;  // length of the current run
    bool m_hit = false; // state of the current run
    int32_t m_longestHitRun = 0;
    int32_t m_longestMissRun = 0;
    int64_t m_missRunSum = 0;
    int64_t m_missRunCount = 0;
};

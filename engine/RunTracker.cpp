/*
 * Derives the measures from running counters without closing the current run, so more days can be
 * fed afterwards. That run's length shows in DangThong or DangGan, not in the maxima.
 */
#include "RunTracker.h"

SetMeasures RunTracker::measures() const {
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

#include "engine/SortKeys.h"

KeyTestTables::KeyTestTables(const HitTables& tables, int direction)
    : m_tables(tables), m_direction(direction >= 0 ? 1 : -1) {}

const uint64_t* KeyTestTables::missRunStarts(int width) {
    if (width != m_missRunWidth) {
        const uint64_t valid = m_tables.validMask()[0];
        for (int position = 0; position < 100; ++position)
            m_missRunStarts[static_cast<std::size_t>(position)] =
                BitRuns::RunStartsOneWord(valid & ~m_tables.atLeast(position)[0], width);
        m_missRunWidth = width;
    }
    return m_missRunStarts.data();
}

// The shown TyLeVeDeu in hundredths, floor((200 sum + count) / (2 count)) for
// count runs holding sum days, rises with sum, so against a limit each count
// has a least sum: going down a set enters when its value exceeds the worst kept
// w, that is 200 sum >= count (2w + 1); going up it enters below the worst
// kept, that is unless 200 sum >= count (2w - 1). A set without a completed run
// shows 0: its bound is never reached, so it enters only going up.
const int32_t* KeyTestTables::gapSumBounds(int64_t limit) {
    if (limit != m_gapSumLimit) {
        const int64_t step = m_direction < 0 ? 2 * -limit + 1 : 2 * limit - 1;
        const int32_t never = 65; // more days than a word holds
        m_gapSumBounds[0] = never;
        for (int count = 1; count < static_cast<int>(m_gapSumBounds.size()); ++count)
            m_gapSumBounds[static_cast<std::size_t>(count)] =
                static_cast<int32_t>(std::min<int64_t>(never, (count * step + 199) / 200));
        m_gapSumLimit = limit;
    }
    return m_gapSumBounds.data();
}

int64_t LargestValue(ResultSlot slot, const HitTables& tables, int k) {
    switch (KindOf(slot)) {
    case SlotKind::Percent:
        return 10000;
    case SlotKind::MeanGap:
        return 100 * int64_t{tables.days()};
    case SlotKind::DayCount:
        return tables.days();
    case SlotKind::Rank:
    case SlotKind::SetText:
    case SlotKind::Appearances:
        break;
    }
    return tables.largestTotals(0, k);
}

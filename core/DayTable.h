#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Per-day lô counts: one row of 100 counts per day, rows contiguous in memory.
// Entry (d, n) is how many of day d's prizes end in the lô n.
class DayTable {
public:
    static constexpr int kColumns = 100;

    DayTable() = default;
    explicit DayTable(int days)
        : m_days(days), m_counts(static_cast<std::size_t>(days) * kColumns, 0) {}

    int days() const { return m_days; }
    bool empty() const { return m_days == 0; }

    int32_t* row(int d) { return m_counts.data() + static_cast<std::size_t>(d) * kColumns; }
    const int32_t* row(int d) const {
        return m_counts.data() + static_cast<std::size_t>(d) * kColumns;
    }
    int32_t at(int d, int lo) const { return row(d)[lo]; }

    void appendRow(const int32_t* counts) {
        m_counts.insert(m_counts.end(), counts, counts + kColumns);
        ++m_days;
    }

    bool operator==(const DayTable&) const = default;

private:
    int m_days = 0;
    std::vector<int32_t> m_counts;
};

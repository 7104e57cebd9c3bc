#pragma once

#include <array>
#include <optional>

// The twelve slots of a result row, in column order. They are the contract
// between the engine, the result table, the tools and the tests: a slot is
// always named, never numbered, outside this header.
enum class ResultSlot : int {
    STT,        // the rank inside a worker; the 1-based display number after collection
    BoLo,       // the set text
    Win,        // hit days
    Miss,       // miss days
    TyLeWin,    // hit ratio text, "40.00%"
    TongSoNhay, // total appearances
    TyLeVeDeu,  // mean gap text, "2.50"
    MaxThong,   // longest completed hit run
    DangThong,  // current hit run
    MaxGan,     // longest completed miss run
    DangGan,    // current miss run
    ChomGan     // room to the longest gap
};

inline constexpr int kResultSlotCount = 12;

// The column a slot is shown in.
constexpr int SlotIndex(ResultSlot slot) {
    return static_cast<int>(slot);
}

// The slot shown in a column; none outside 0..11.
constexpr std::optional<ResultSlot> SlotAt(int column) {
    if (column < 0 || column >= kResultSlotCount)
        return std::nullopt;
    return static_cast<ResultSlot>(column);
}

// Field names by slot: the result table's fields and the tools' column heads.
inline constexpr std::array<const char*, kResultSlotCount> kResultFieldNames = {
    "STT",       "BoLo",     "Win",       "Miss",   "TyLeWin", "TongSoNhay",
    "TyLeVeDeu", "MaxThong", "DangThong", "MaxGan", "DangGan", "ChomGan"};

constexpr const char* SlotName(ResultSlot slot) {
    return kResultFieldNames[static_cast<std::size_t>(SlotIndex(slot))];
}

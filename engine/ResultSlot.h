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

// What a slot holds: how a row keeps it, how it compares, how large it can
// get, how a grid aligns it. Every place that treats slots by what they hold
// asks this, rather than listing slots again.
enum class SlotKind {
    Rank,        // STT: a whole number, compared as the total appearances are
    SetText,     // BoLo: the set text, left-aligned
    DayCount,    // a number of days or a run length, 0..days
    Appearances, // TongSoNhay: total appearances
    Percent,     // TyLeWin: a two-decimal per-cent text, "40.00%"
    MeanGap,     // TyLeVeDeu: a two-decimal text, "2.50"
};

struct SlotProperties {
    const char* field; // the result table's field and the tools' column head
    SlotKind kind;
};

// By slot, in column order.
inline constexpr std::array<SlotProperties, kResultSlotCount> kSlotProperties = {{
    {"STT", SlotKind::Rank},
    {"BoLo", SlotKind::SetText},
    {"Win", SlotKind::DayCount},
    {"Miss", SlotKind::DayCount},
    {"TyLeWin", SlotKind::Percent},
    {"TongSoNhay", SlotKind::Appearances},
    {"TyLeVeDeu", SlotKind::MeanGap},
    {"MaxThong", SlotKind::DayCount},
    {"DangThong", SlotKind::DayCount},
    {"MaxGan", SlotKind::DayCount},
    {"DangGan", SlotKind::DayCount},
    {"ChomGan", SlotKind::DayCount},
}};

constexpr const SlotProperties& PropertiesOf(ResultSlot slot) {
    return kSlotProperties[static_cast<std::size_t>(SlotIndex(slot))];
}
constexpr SlotKind KindOf(ResultSlot slot) {
    return PropertiesOf(slot).kind;
}
constexpr const char* SlotName(ResultSlot slot) {
    return PropertiesOf(slot).field;
}
// Held as a text in a result row (the others are whole numbers).
constexpr bool IsTextSlot(ResultSlot slot) {
    const SlotKind kind = KindOf(slot);
    return kind == SlotKind::SetText || kind == SlotKind::Percent || kind == SlotKind::MeanGap;
}
// A two-decimal text that stands for a number (a ratio or a mean).
constexpr bool IsDecimalSlot(ResultSlot slot) {
    return KindOf(slot) == SlotKind::Percent || KindOf(slot) == SlotKind::MeanGap;
}

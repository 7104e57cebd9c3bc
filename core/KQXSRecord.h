#pragma once

#include "core/NgayText.h"

#include <QString>
#include <array>
#include <cstdint>

// Number of prizes published per draw day.
inline constexpr int kPrizeCount = 27;

// Column and field names of the prizes, in canonical order: the order the
// parser assigns numbers in, the upsert binds them in and the viewers show them.
inline constexpr std::array<const char*, kPrizeCount> kPrizeNames = {
    "GDB",  "G1_1", "G2_1", "G2_2", "G3_1", "G3_2", "G3_3", "G3_4", "G3_5",
    "G3_6", "G4_1", "G4_2", "G4_3", "G4_4", "G5_1", "G5_2", "G5_3", "G5_4",
    "G5_5", "G5_6", "G6_1", "G6_2", "G6_3", "G7_1", "G7_2", "G7_3", "G7_4"};

// Digit count of each prize by its tier (special and first to third prize 5,
// fourth and fifth 4, sixth 3, seventh 2).
inline constexpr std::array<int, kPrizeCount> kPrizeDigits = {
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};

// One draw day as the whole program holds it. A plain value: copies own their texts.
struct TKQXSRecord {
    int32_t ID = 0;         // database row id; 0 for a record built from a page
    QString Ngay;           // "yyyy-mm-dd", the day's key
    DayNumber NgayDate = 0; // the same day as a day number; 0 when unknown
    QString Thu;            // weekday label, "CN", "T2".."T7"
    // Prize texts in canonical order (kPrizeNames): digits with leading zeros
    // kept, or empty when unknown.
    std::array<QString, kPrizeCount> Prizes;

    const QString& GDB() const { return Prizes[0]; }

    // The lô (0..99) a prize text ends in, or -1 when it has fewer than two
    // characters or its tail is not a number.
    static int LoOfPrize(const QString& prize);
};

// Outcome of one day's update.
struct TUpdateResult {
    bool Success = false;
    DayNumber Date = 0;
    QString Message;
    int32_t RetryCount = 0;
};

#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// One result row, slots 0..11 of the result table.
struct ResultRow {
    int64_t STT = 0;        // slot 0: rank inside a worker; 1-based display number after collection
    QString BoLo;           // slot 1: set text
    int32_t Win = 0;        // slot 2
    int32_t Miss = 0;       // slot 3
    QString TyLeWin;        // slot 4, e.g. "40.00%" with the run's decimal separator
    int64_t TongSoNhay = 0; // slot 5
    QString TyLeVeDeu;      // slot 6, e.g. "2.50"
    int32_t MaxThong = 0;   // slot 7
    int32_t DangThong = 0;  // slot 8
    int32_t MaxGan = 0;     // slot 9
    int32_t DangGan = 0;    // slot 10
    int32_t ChomGan = 0;    // slot 11

    bool operator==(const ResultRow&) const = default;
};

// The twelve slots as plain texts, in slot order (numbers without grouping).
QStringList SlotTexts(const ResultRow& row);

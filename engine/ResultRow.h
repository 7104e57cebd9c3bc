#pragma once

#include "engine/ResultSlot.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// One result row: the fields in slot order (ResultSlot).
struct ResultRow {
    int64_t STT = 0; // rank inside a worker; 1-based display number after collection
    QString BoLo;    // set text
    int32_t Win = 0;
    int32_t Miss = 0;
    QString TyLeWin; // e.g. "40.00%" with the run's decimal separator
    int64_t TongSoNhay = 0;
    QString TyLeVeDeu; // e.g. "2.50"
    int32_t MaxThong = 0;
    int32_t DangThong = 0;
    int32_t MaxGan = 0;
    int32_t DangGan = 0;
    int32_t ChomGan = 0;
    // Not a slot: the share of chance histories as good as this row ("77.40%"),
    // filled in once they are done; empty until then or without them.
    QString NgauNhien;

    bool operator==(const ResultRow&) const = default;
};

// The value of a slot that holds a whole number: STT, Win, Miss, TongSoNhay and
// MaxThong..ChomGan. The text slots (BoLo, TyLeWin, TyLeVeDeu) give 0.
int64_t IntegerSlot(const ResultRow& row, ResultSlot slot);

// The text of a slot held as a text (IsTextSlot: BoLo, TyLeWin, TyLeVeDeu);
// empty for the others.
QString SlotText(const ResultRow& row, ResultSlot slot);

// The twelve slots as plain texts, in slot order (numbers without grouping).
QStringList SlotTexts(const ResultRow& row);

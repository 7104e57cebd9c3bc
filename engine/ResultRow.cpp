/*
 * Reads a ResultRow by slot, either all twelve as texts or a single one in the form the row keeps
 * it. SlotText and IntegerSlot split the slots between them: where one gives its empty or zero
 * fallback, the other has the value.
 */
#include "engine/ResultRow.h"

QStringList SlotTexts(const ResultRow& row) {
    // The order must stay that of ResultSlot, since the place in the list is the slot's column.
    // NgauNhien is not a slot and stays out.
    return {QString::number(row.STT),
            row.BoLo,
            QString::number(row.Win),
            QString::number(row.Miss),
            row.TyLeWin,
            QString::number(row.TongSoNhay),
            row.TyLeVeDeu,
            QString::number(row.MaxThong),
            QString::number(row.DangThong),
            QString::number(row.MaxGan),
            QString::number(row.DangGan),
            QString::number(row.ChomGan)};
}

QString SlotText(const ResultRow& row, ResultSlot slot) {
    switch (KindOf(slot)) {
    // Choosing by kind works because each text kind belongs to exactly one slot in
    // kSlotProperties.
    case SlotKind::SetText:
        return row.BoLo;
    case SlotKind::Percent:
        return row.TyLeWin;
    case SlotKind::MeanGap:
        return row.TyLeVeDeu;
    case SlotKind::Rank:
    case SlotKind::DayCount:
    case SlotKind::Appearances:
        break;
    }
    return {};
}

int64_t IntegerSlot(const ResultRow& row, ResultSlot slot) {
    switch (slot) {
    case ResultSlot::STT:
        return row.STT;
    case ResultSlot::Win:
        return row.Win;
    case ResultSlot::Miss:
        return row.Miss;
    case ResultSlot::TongSoNhay:
        return row.TongSoNhay;
    case ResultSlot::MaxThong:
        return row.MaxThong;
    case ResultSlot::DangThong:
        return row.DangThong;
    case ResultSlot::MaxGan:
        return row.MaxGan;
    case ResultSlot::DangGan:
        return row.DangGan;
    case ResultSlot::ChomGan:
        return row.ChomGan;
    case ResultSlot::BoLo:
    case ResultSlot::TyLeWin:
    case ResultSlot::TyLeVeDeu:
        break;
    }
    return 0;
}

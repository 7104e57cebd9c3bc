#include "ResultRow.h"

QStringList SlotTexts(const ResultRow& row) {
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

#pragma once

#include "application/ChanceText.h"
#include "core/NgayText.h"

#include <QString>

// The main window's saved inputs, section "ThongKe" of KQXSUpdater.ini.
// Member defaults are the window's own defaults.
struct ThongKeSettings {
    QString SoNgayThongKe = QStringLiteral("30");     // edtSoNgayThongKe
    QString SoLoTren1Bo = QStringLiteral("4");        // edtSoLoTren1Bo
    QString SoNhayXacDinhTrung = QStringLiteral("1"); // edtSoNhayXacDinhTrung
    int KieuThongKe = 0;                              // cbbKieuThongKe index, -1 none
    int SapXep = 0;                                   // cbbSapXep index, -1 none
    QString SoKetQuaHienThi = QStringLiteral("500");  // edtSoKetQuaHienThi
    QString SoConLoCanLoc = QStringLiteral("10");     // edtSoConLoCanLoc
    QString NgayThongKe;                              // dtpNgayThongKe as "yyyy-mm-dd"
    QString LoCanLoc;                                 // edtLoCanLoc, any text
    int SoNhayTrung = 0;                              // number of lblSoNhayTrung
    // Chance histories searched after each run (edtSoLichSuNgauNhien), 0 to
    // kMaxChanceHistories; 0 turns them off.
    int SoLichSuNgauNhien = kDefaultChanceHistories;

    // The day NgayThongKe names, or 0 when it is empty or not a day (the date
    // picker then keeps its date).
    DayNumber NgayThongKeDay() const {
        return NgayThongKe.isEmpty() ? 0 : ParseNgayText(NgayThongKe);
    }
};

// Reads the section into `settings`, key by key in the file's order; a
// SoLichSuNgauNhien outside 0..kMaxChanceHistories gives the default. Returns
// false, leaving `settings` untouched, when the file does not exist. A failure
// ends the reading (the keys read before it stay in `settings`), goes to the
// debug output as "Lỗi load settings: <message>", and still returns true.
bool LoadThongKeSettings(const QString& configFile, ThongKeSettings& settings);

// Writes the ten keys, creating the file when missing; every other line of the
// file stays as it was, byte for byte. SoLichSuNgauNhien, which older files do
// not have, is written only when the file has it or it is not the default.
// Given the values as they were loaded, a key the file has is written only
// when its value changed since, so that edits made by hand while the window
// was open survive. False after a failure, reported on the debug output as
// "Lỗi save settings: <message>".
bool SaveThongKeSettings(const QString& configFile, const ThongKeSettings& settings,
                         const ThongKeSettings* asLoaded = nullptr);

// The number after the first ":" of the hit-count caption; 0 when there is no
// ":" or the rest is not a whole number ("Số Nháy Trúng: 3/27 Lô." gives 0).
int SoNhayTrungFromCaption(const QString& caption);
// "Số Nháy Trúng: %d".
QString SoNhayTrungCaption(int count);

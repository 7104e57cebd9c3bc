/*
 * Loads and saves the main window's inputs in one section of an INI file, and converts the hit
 * count to and from its caption. Loading fills the structure field by field, with a default for
 * each key. Saving reads the file again, updates only the keys that need it and writes the result
 * back. A caller that keeps a copy of the loaded values and passes it as asLoaded lets saving tell
 * the window's changes from edits made in the file. Exceptions derived from std::exception end as
 * debug output, not in the caller.
 */
#include "application/ThongKeSettings.h"

#include "core/IniFile.h"
#include "core/KqxsError.h"

#include <QDebug>
#include <QFile>

namespace {
const QString kSection = QStringLiteral("ThongKe");
const QString kChanceKey = QStringLiteral("SoLichSuNgauNhien");
} // namespace

bool LoadThongKeSettings(const QString& configFile, ThongKeSettings& settings) {
    if (!QFile::exists(configFile))
        return false;
    try {
        const IniFile ini = IniFile::load(configFile);
        using namespace IniValue;
        auto text = [&](const char* key, const QString& defaultValue) {
            return ReadText(ini, kSection, QLatin1String(key), defaultValue);
        };
        settings.SoNgayThongKe = text("SoNgayThongKe", QStringLiteral("30"));
        settings.SoLoTren1Bo = text("SoLoTren1Bo", QStringLiteral("4"));
        settings.SoNhayXacDinhTrung = text("SoNhayXacDinhTrung", QStringLiteral("1"));
        settings.KieuThongKe = ReadInt(ini, kSection, QStringLiteral("KieuThongKe"), 0);
        settings.SapXep = ReadInt(ini, kSection, QStringLiteral("SapXep"), 0);
        settings.SoKetQuaHienThi = text("SoKetQuaHienThi", QStringLiteral("500"));
        settings.SoConLoCanLoc = text("SoConLoCanLoc", QStringLiteral("10"));
        settings.NgayThongKe = text("NgayThongKe", QString());
        settings.LoCanLoc = text("LoCanLoc", QString());
        settings.SoNhayTrung = ReadInt(ini, kSection, QStringLiteral("SoNhayTrung"), 0);
        const int histories = ReadInt(ini, kSection, kChanceKey, kDefaultChanceHistories);
        // A value out of range is replaced by the default, not moved to the nearest bound, so -1
        // does not become 0, which would turn the search off.
        settings.SoLichSuNgauNhien = histories >= 0 && histories <= kMaxChanceHistories
                                         ? histories
                                         : kDefaultChanceHistories;
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Lỗi load settings: ") + ErrorMessage(e);
    }
    // True means that the file existed, not that every key could be read.
    return true;
}

bool SaveThongKeSettings(const QString& configFile, const ThongKeSettings& settings,
                         const ThongKeSettings* asLoaded) {
    try {
        // Starts from the file as it is now, not as it was at loading, so that hand edits made in
        // between are seen.
        IniFile ini = IniFile::load(configFile);
        using namespace IniValue;
        // Written when the file lacks the key or the window changed its value.
        auto wanted = [&](const QString& key, auto ThongKeSettings::*field) {
            // The order matters: asLoaded is dereferenced only once it is known not to be null. If
            // "30" was loaded and the file now says "60", an unchanged window leaves 60 alone,
            // while a window changed to "40" overwrites it.
            return !asLoaded || !ini.raw(kSection, key) || settings.*field != asLoaded->*field;
        };
        // The member pointer picks the same field from settings and asLoaded, so one helper serves
        // every text key; number does the same for the integers.
        auto text = [&](const char* name, QString ThongKeSettings::*field) {
            const QString key = QLatin1String(name);
            if (wanted(key, field))
                WriteText(ini, kSection, key, settings.*field);
        };
        auto number = [&](const char* name, int ThongKeSettings::*field) {
            const QString key = QLatin1String(name);
            if (wanted(key, field))
                WriteInt(ini, kSection, key, settings.*field);
        };
        text("SoNgayThongKe", &ThongKeSettings::SoNgayThongKe);
        text("SoLoTren1Bo", &ThongKeSettings::SoLoTren1Bo);
        text("SoNhayXacDinhTrung", &ThongKeSettings::SoNhayXacDinhTrung);
        number("KieuThongKe", &ThongKeSettings::KieuThongKe);
        number("SapXep", &ThongKeSettings::SapXep);
        text("SoKetQuaHienThi", &ThongKeSettings::SoKetQuaHienThi);
        text("SoConLoCanLoc", &ThongKeSettings::SoConLoCanLoc);
        text("NgayThongKe", &ThongKeSettings::NgayThongKe);
        text("LoCanLoc", &ThongKeSettings::LoCanLoc);
        number("SoNhayTrung", &ThongKeSettings::SoNhayTrung);
        // Without this outer test, wanted would add the key to any file lacking it. Once the key
        // is present, wanted alone decides, so a return to the default is written too.
        if (ini.raw(kSection, kChanceKey) || settings.SoLichSuNgauNhien != kDefaultChanceHistories)
            number("SoLichSuNgauNhien", &ThongKeSettings::SoLichSuNgauNhien);
        // The writes above change only ini; an exception before this call leaves the file as it
        // was.
        ini.save(configFile);
        return true;
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Lỗi save settings: ") + ErrorMessage(e);
        return false;
    }
}

int SoNhayTrungFromCaption(const QString& caption) {
    const qsizetype colon = caption.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return 0;
    bool ok = false;
    // The whole rest must be a number: "Số Nháy Trúng: 5" gives 5, while "12 Lô" after the colon
    // fails and gives 0.
    const int value = caption.mid(colon + 1).trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Must keep the number alone after the first ":", since SoNhayTrungFromCaption reads it back from
// there.
QString SoNhayTrungCaption(int count) {
    return QStringLiteral("Số Nháy Trúng: %1").arg(count);
}

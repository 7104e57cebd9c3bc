/*
 * Loads and saves the statistics settings in one group of an INI file, and converts a count to and
 * from its caption. Loading and saving use the same key names, so a key renamed on one side alone
 * falls back to its default at the next load. Both catch their exceptions and write them to the
 * debug output; callers see just the returned bool.
 */
#include "ThongKeSettings.h"

#include "KqxsError.h"
#include "UpdaterSettings.h"

#include <QDebug>
#include <QFile>

namespace {

const QString kGroup = QStringLiteral("ThongKe");

// QSettings does not throw; it records trouble in status(). Turning that into an exception lets
// load and save handle it in their one catch block.
void CheckStatus(const QSettings& ini) {
    switch (ini.status()) {
    case QSettings::NoError:
        return;
    case QSettings::AccessError:
        throw KqxsError(QStringLiteral("cannot access %1").arg(ini.fileName()));
    case QSettings::FormatError:
        throw KqxsError(QStringLiteral("%1 is not a valid settings file").arg(ini.fileName()));
    }
}

} // namespace

// The result tells whether the file exists, not whether it could be read. Without a file the
// caller's settings stay untouched; after an error the result is still true, and fields not yet
// assigned keep the values they came in with.
bool LoadThongKeSettings(const QString& configFile, ThongKeSettings& settings) {
    if (!QFile::exists(configFile))
        return false;
    try {
        QSettings ini(configFile, QSettings::IniFormat);
        CheckStatus(ini);
        ini.beginGroup(kGroup);
        using namespace IniValue;
        settings.SoNgayThongKe =
            ReadText(ini, QStringLiteral("SoNgayThongKe"), QStringLiteral("30"));
        settings.SoLoTren1Bo = ReadText(ini, QStringLiteral("SoLoTren1Bo"), QStringLiteral("4"));
        settings.SoNhayXacDinhTrung =
            ReadText(ini, QStringLiteral("SoNhayXacDinhTrung"), QStringLiteral("1"));
        settings.KieuThongKe = ReadInt(ini, QStringLiteral("KieuThongKe"), 0);
        settings.SapXep = ReadInt(ini, QStringLiteral("SapXep"), 0);
        settings.SoKetQuaHienThi =
            ReadText(ini, QStringLiteral("SoKetQuaHienThi"), QStringLiteral("500"));
        settings.SoConLoCanLoc =
            ReadText(ini, QStringLiteral("SoConLoCanLoc"), QStringLiteral("10"));
        settings.NgayThongKe = ReadText(ini, QStringLiteral("NgayThongKe"), QString());
        settings.LoCanLoc = ReadText(ini, QStringLiteral("LoCanLoc"), QString());
        settings.SoNhayTrung = ReadInt(ini, QStringLiteral("SoNhayTrung"), 0);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Lỗi load settings: ") + ErrorMessage(e);
    }
    return true;
}

// Only this group's keys are set, so other groups in the same file are kept.
bool SaveThongKeSettings(const QString& configFile, const ThongKeSettings& settings) {
    try {
        QSettings ini(configFile, QSettings::IniFormat);
        CheckStatus(ini);
        ini.beginGroup(kGroup);
        using namespace IniValue;
        WriteText(ini, QStringLiteral("SoNgayThongKe"), settings.SoNgayThongKe);
        WriteText(ini, QStringLiteral("SoLoTren1Bo"), settings.SoLoTren1Bo);
        WriteText(ini, QStringLiteral("SoNhayXacDinhTrung"), settings.SoNhayXacDinhTrung);
        WriteInt(ini, QStringLiteral("KieuThongKe"), settings.KieuThongKe);
        WriteInt(ini, QStringLiteral("SapXep"), settings.SapXep);
        WriteText(ini, QStringLiteral("SoKetQuaHienThi"), settings.SoKetQuaHienThi);
        WriteText(ini, QStringLiteral("SoConLoCanLoc"), settings.SoConLoCanLoc);
        WriteText(ini, QStringLiteral("NgayThongKe"), settings.NgayThongKe);
        WriteText(ini, QStringLiteral("LoCanLoc"), settings.LoCanLoc);
        WriteInt(ini, QStringLiteral("SoNhayTrung"), settings.SoNhayTrung);
        ini.endGroup();
        // Forces the write now, so that the status check after it sees a failure. Left to the
        // destructor, the write would come too late to change the returned result.
        ini.sync();
        CheckStatus(ini);
        return true;
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Lỗi save settings: ") + ErrorMessage(e);
        return false;
    }
}

// Reads the number after the first colon: "Số Nháy Trúng: 3" gives 3. A missing colon, text that
// is no number, or one too large for int gives 0, which can't be told from a real count of 0.
int SoNhayTrungFromCaption(const QString& caption) {
    const qsizetype colon = caption.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return 0;
    bool ok = false;
    const int value = caption.mid(colon + 1).trimmed().toInt(&ok);
    return ok ? value : 0;
}

// The colon must stay, and stay the only one before the number, for SoNhayTrungFromCaption to read
// the count back.
QString SoNhayTrungCaption(int count) {
    return QStringLiteral("Số Nháy Trúng: %1").arg(count);
}

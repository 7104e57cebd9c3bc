#include "UpdaterSettings.h"

#include "FilePlaces.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString DefaultConfigFile() {
    return CurrentFilePlaces().settings;
}

QString DefaultLogFile() {
    return CurrentFilePlaces().log;
}

QString LogFileBeside(const QString& configFile) {
    return QFileInfo(configFile).absoluteDir().filePath(QStringLiteral("KQXSUpdater.log"));
}

namespace IniValue {

QString ReadText(const QSettings& ini, const QString& key, const QString& defaultValue) {
    if (!ini.contains(key))
        return defaultValue;
    const QVariant value = ini.value(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

int ReadInt(const QSettings& ini, const QString& key, int defaultValue) {
    if (!ini.contains(key))
        return defaultValue;
    const QString text = ReadText(ini, key, QString()).trimmed();
    bool ok = false;
    int value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool ReadBool(const QSettings& ini, const QString& key, bool defaultValue) {
    return ReadInt(ini, key, defaultValue ? 1 : 0) != 0;
}

} // namespace IniValue

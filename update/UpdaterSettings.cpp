#include "UpdaterSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString DefaultConfigFile() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("KQXSUpdater.ini"));
}

QString LogFileBeside(const QString& configFile) {
    return QFileInfo(configFile).absoluteDir().filePath(QStringLiteral("KQXSUpdater.log"));
}

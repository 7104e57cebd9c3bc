#include "UpdaterSettings.h"

#include "FilePlaces.h"

#include <QDir>
#include <QFileInfo>

QString DefaultConfigFile() {
    return CurrentFilePlaces().settings;
}

QString LogFileBeside(const QString& configFile) {
    return QFileInfo(configFile).absoluteDir().filePath(QStringLiteral("KQXSUpdater.log"));
}

/*
 * Builds the log path from the settings path alone.
 */
#include "update/UpdaterSettings.h"

#include <QDir>
#include <QFileInfo>

QString LogFileBeside(const QString& configFile) {
    // A relative configFile resolves against the current working directory.
    return QFileInfo(configFile).absoluteDir().filePath(QStringLiteral("KQXSUpdater.log"));
}

#pragma once

#include <QString>

// Where the update side keeps its files. The values of KQXSUpdater.ini are
// read and written through IniFile.

// KQXSUpdater.log in the folder of the given settings file.
QString LogFileBeside(const QString& configFile);

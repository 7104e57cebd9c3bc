#pragma once

#include <QSettings>
#include <QString>

// Reading and writing KQXSUpdater.ini, shared by the coordinator and the main
// window's saved inputs. Every value goes through QSettings in INI form, which
// changes only the keys written and keeps every other key and section.

// KQXSUpdater.ini and KQXSUpdater.log where the running program keeps its
// files (FilePlaces).
QString DefaultConfigFile();
QString DefaultLogFile();
// KQXSUpdater.log in the folder of the given settings file.
QString LogFileBeside(const QString& configFile);

namespace IniValue {
// Absent key: the default. A value that begins with 0x reads as hexadecimal;
// anything else that is not a whole number gives the default.
int ReadInt(const QSettings& ini, const QString& key, int defaultValue);
// An integer; any value other than 0 is true.
bool ReadBool(const QSettings& ini, const QString& key, bool defaultValue);
// Absent key: the default; present and empty: the empty text. A value that
// another program wrote unquoted with commas (which QSettings reads as a list)
// comes back joined with ",".
QString ReadText(const QSettings& ini, const QString& key, const QString& defaultValue);

inline void WriteInt(QSettings& ini, const QString& key, int value) {
    ini.setValue(key, value);
}
inline void WriteBool(QSettings& ini, const QString& key, bool value) {
    ini.setValue(key, value ? 1 : 0);
}
// Written as QSettings writes text: UTF-8, a value with commas in double
// quotation marks, line breaks and tabs as \r, \n, \t escapes; read back as it
// was.
inline void WriteText(QSettings& ini, const QString& key, const QString& value) {
    ini.setValue(key, value);
}
} // namespace IniValue

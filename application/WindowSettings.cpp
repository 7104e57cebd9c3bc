/*
 * Keeps the window size and the last save folder in one section of an INI file, and works out a
 * first opening size. Each save runs the matching load first and passes on whether the value is
 * already there; a shared writer then loads the file, sets the keys and saves it. Standard
 * exceptions raised while reading or writing the file end here as a debug line and a fallback
 * result.
 */
#include "application/WindowSettings.h"

#include "core/IniFile.h"
#include "core/KqxsError.h"

#include <QDebug>
#include <QFile>
#include <functional>

namespace {
const QString kSection = QStringLiteral("Window");
const QString kWidth = QStringLiteral("ThongKeWidth");
const QString kHeight = QStringLiteral("ThongKeHeight");
const QString kFolder = QStringLiteral("ThuMucLuu");

// The message is appended after arg() has run, so a "%1" inside it is not replaced.
void Report(const char* what, const std::exception& e) {
    qDebug().noquote() << QStringLiteral("Failed to %1: ").arg(QLatin1String(what)) +
                              ErrorMessage(e);
}

// Writes the section's keys unless the file holds them already.
bool WriteUnlessKept(const QString& configFile, bool kept, const char* what,
                     const std::function<void(IniFile&)>& write) {
    if (kept)
        return true;
    try {
        IniFile ini = IniFile::load(configFile);
        write(ini);
        ini.save(configFile);
        return true;
    } catch (const std::exception& e) {
        Report(what, e);
        return false;
    }
}
} // namespace

std::optional<QSize> LoadWindowSize(const QString& configFile) {
    if (!QFile::exists(configFile))
        return std::nullopt;
    try {
        const IniFile ini = IniFile::load(configFile);
        // A missing key reads as 0 and fails the test below, so a width without a height gives no
        // size at all.
        const QSize size(IniValue::ReadInt(ini, kSection, kWidth, 0),
                         IniValue::ReadInt(ini, kSection, kHeight, 0));
        if (size.width() > 0 && size.height() > 0)
            return size;
    } catch (const std::exception& e) {
        Report("read the window size", e);
    }
    return std::nullopt;
}

bool SaveWindowSize(const QString& configFile, QSize size) {
    // An empty optional never equals a size, so a missing file or an unusable stored size leads to
    // a write.
    return WriteUnlessKept(configFile, LoadWindowSize(configFile) == size, "save the window size",
                           [&](IniFile& ini) {
                               IniValue::WriteInt(ini, kSection, kWidth, size.width());
                               IniValue::WriteInt(ini, kSection, kHeight, size.height());
                           });
}

QString LoadSaveFolder(const QString& configFile) {
    if (!QFile::exists(configFile))
        return {};
    try {
        return IniValue::ReadText(IniFile::load(configFile), kSection, kFolder, QString());
    } catch (const std::exception& e) {
        Report("read the save folder", e);
        return {};
    }
}

bool SaveSaveFolder(const QString& configFile, const QString& folder) {
    // A missing file loads as an empty folder, so saving an empty folder then counts as kept and
    // creates no file.
    return WriteUnlessKept(
        configFile, LoadSaveFolder(configFile) == folder, "save the save folder",
        [&](IniFile& ini) { IniValue::WriteText(ini, kSection, kFolder, folder); });
}

QSize FirstWindowSize(QSize available, QSize defaultSize) {
    // Width and height are handled separately: 1920x1080 gives 1440x810, and with a default of
    // 1500x700 the result is 1500x810. A default larger than the free area still wins.
    return (available * 3 / 4).expandedTo(defaultSize);
}

#include "core/LogFile.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

// Whether the open file is still the one the path names: another process
// may have rotated it since it was opened.
bool StillAt(const QFile& file, const QString& path) {
    struct stat opened {};
    struct stat named {};
    if (fstat(file.handle(), &opened) != 0 ||
        stat(QFile::encodeName(path).constData(), &named) != 0)
        return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Turns the full file into OlderLogFile. The lock on the file makes
// processes that found it full at once rotate it one after the other, and
// only the first finds it still at its path: the others leave the new file
// alone. A rename is atomic, so a reader or writer sees the old file or the
// new one, never half of each.
void Rotate(QFile& full, const QString& path) {
    const int fd = full.handle();
    if (flock(fd, LOCK_EX) != 0)
        return;
    if (StillAt(full, path)) {
        std::error_code failed;
        std::filesystem::rename(QFile::encodeName(path).toStdString(),
                                QFile::encodeName(OlderLogFile(path)).toStdString(), failed);
    }
    flock(fd, LOCK_UN);
}

} // namespace

QString PrintableText(QString text) {
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            c = QLatin1Char('?');
    }
    return text;
}

QString FormatLogFileLine(const QDateTime& when, const QString& message) {
    return QStringLiteral("[%1] %2\r\n")
        .arg(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), PrintableText(message));
}

QString OlderLogFile(const QString& path) {
    return path + QStringLiteral(".1");
}

bool AppendLogFileLine(const QString& path, const QString& line) {
    // One process-wide lock: the coordinator logs from the main thread, the
    // update task and pool threads at once, and a line must never be split by
    // another.
    static std::mutex appendLock;
    try {
        const QByteArray bytes = line.toUtf8();
        std::lock_guard<std::mutex> guard(appendLock);
        constexpr QIODevice::OpenMode kAppend =
            QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered;
        QFile file(path);
        if (!file.open(kAppend))
            return false;
        // A line larger than the limit still goes into a file of its own.
        if (file.size() > 0 && file.size() + bytes.size() > kLogFileLimit) {
            Rotate(file, path);
            file.close();
            if (!file.open(kAppend))
                return false;
        }
        const bool written = file.write(bytes) == bytes.size();
        file.close();
        return written;
    } catch (...) {
        return false;
    }
}

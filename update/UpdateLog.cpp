#include "update/UpdateLog.h"

#include <QFile>
#include <QLocale>
#include <mutex>

Q_LOGGING_CATEGORY(lcKqxsUpdate, "kqxs.update", QtDebugMsg)

UpdateClock SystemClock() {
    return [] { return QDateTime::currentDateTime(); };
}

void LogDebugLine(const QString& text) {
    qCDebug(lcKqxsUpdate).noquote() << PrintableText(text);
}

QString PrintableText(QString text) {
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            c = QLatin1Char('?');
    }
    return text;
}

void ShowDebugLinesOnlyWhenAsked() {
    if (qEnvironmentVariableIsEmpty("KQXS_DEBUG"))
        QLoggingCategory::setFilterRules(QStringLiteral("kqxs.*.debug=false"));
}

QString FormatLogFileLine(const QDateTime& when, const QString& message) {
    return QStringLiteral("[%1] %2\r\n")
        .arg(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), PrintableText(message));
}

bool AppendLogFileLine(const QString& path, const QString& line) {
    // One process-wide lock: the coordinator logs from the main thread, the
    // update task and pool threads at once, and a line must never be split by
    // another. The line goes out in one write on a file opened for appending,
    // so another process appending to the same file does not cut into it either.
    static std::mutex appendLock;
    try {
        const QByteArray bytes = line.toUtf8();
        std::lock_guard<std::mutex> guard(appendLock);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
        const bool written = file.write(bytes) == bytes.size();
        file.close();
        return written;
    } catch (...) {
        return false;
    }
}

QString LogDateText(DayNumber day) {
    return QLocale::system().toString(DateFromDayNumber(day), QLocale::ShortFormat);
}

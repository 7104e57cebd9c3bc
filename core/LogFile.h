#pragma once

#include <QDateTime>
#include <QString>

// KQXSUpdater.log as a file: its lines, and appending them. The window, the
// tools and the update side all write it, each process on its own.

// The text with every control character (below U+0020, U+007F and U+0080 to
// U+009F) replaced by "?". What a server sends reaches a terminal and the log
// file: an escape or carriage-return character there would rewrite what the
// reader sees.
QString PrintableText(QString text);

// "[yyyy-mm-dd hh:nn:ss] message" followed by CR LF, the message's control
// characters replaced (see PrintableText).
QString FormatLogFileLine(const QDateTime& when, const QString& message);

// The size a log file never grows past by a line: 1 MB.
inline constexpr qint64 kLogFileLimit = 1024 * 1024;

// The file an oversized log becomes: "<path>.1".
QString OlderLogFile(const QString& path);

// Appends one whole line (UTF-8, no byte-order mark) to the file, creating it
// when missing. When the line would take a file that holds something past
// kLogFileLimit, the file first becomes OlderLogFile (replacing the one
// there) and the line starts a new file. Lines of all threads of this
// process are appended one at a time, each in one write on a file opened for
// appending, so that another process's lines never cut into one; processes
// that find the file full at once rotate it only once. A line that cannot be
// written is dropped. Never throws.
bool AppendLogFileLine(const QString& path, const QString& line);

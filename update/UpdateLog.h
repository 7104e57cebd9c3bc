#pragma once

#include "core/NgayText.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QString>
#include <functional>

// The update side's log.
//
// Every component line goes to Qt's message handler (category "kqxs.update",
// debug level), which by default prints it on stderr; a test or a program may
// install its own handler. The coordinator's lines are also appended to
// KQXSUpdater.log (see AppendLogFileLine).
Q_DECLARE_LOGGING_CATEGORY(lcKqxsUpdate)

// The local clock as the update side reads it; tests pass a fixed one.
using UpdateClock = std::function<QDateTime()>;
UpdateClock SystemClock();

// One text on the debug output, as it is (no quoting, no time stamp) but
// for its control characters (see PrintableText).
void LogDebugLine(const QString& text);

// The text with every control character (below U+0020, U+007F and U+0080 to
// U+009F) replaced by "?". What a server sends reaches a terminal and the log
// file: an escape or carriage-return character there would rewrite what the
// reader sees.
QString PrintableText(QString text);

// Keeps the debug lines of the program's own categories ("kqxs.*") off the
// terminal unless the environment variable KQXS_DEBUG is set; QT_LOGGING_RULES
// still decides above this. The log file is not concerned.
void ShowDebugLinesOnlyWhenAsked();

// "[yyyy-mm-dd hh:nn:ss] message" followed by CR LF, the message's control
// characters replaced (see PrintableText).
QString FormatLogFileLine(const QDateTime& when, const QString& message);

// Appends one whole line (UTF-8, no byte-order mark) to the file, creating it
// when missing. Lines of all threads of this process are appended one at a
// time; a line that cannot be written is dropped. Never throws.
bool AppendLogFileLine(const QString& path, const QString& line);

// A day in the system's short date format, for log lines.
QString LogDateText(DayNumber day);

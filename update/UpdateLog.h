#pragma once

#include "core/LogFile.h"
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
// KQXSUpdater.log (core/LogFile.h: AppendLogFileLine).
Q_DECLARE_LOGGING_CATEGORY(lcKqxsUpdate)

// The local clock as the update side reads it; tests pass a fixed one.
using UpdateClock = std::function<QDateTime()>;
UpdateClock SystemClock();

// One text on the debug output, as it is (no quoting, no time stamp) but
// for its control characters (see PrintableText).
void LogDebugLine(const QString& text);

// Keeps the debug lines of the program's own categories ("kqxs.*") off the
// terminal unless the environment variable KQXS_DEBUG is set; QT_LOGGING_RULES
// still decides above this. The log file is not concerned.
void ShowDebugLinesOnlyWhenAsked();

// A day in the system's short date format, for log lines.
QString LogDateText(DayNumber day);

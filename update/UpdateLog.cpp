/*
 * Implements the update log's debug output, clock and date text on Qt's logging category.
 */
#include "update/UpdateLog.h"

#include <QLocale>

Q_LOGGING_CATEGORY(lcKqxsUpdate, "kqxs.update", QtDebugMsg)

UpdateClock SystemClock() {
    return [] { return QDateTime::currentDateTime(); };
}

void LogDebugLine(const QString& text) {
    qCDebug(lcKqxsUpdate).noquote() << PrintableText(text);
}

void ShowDebugLinesOnlyWhenAsked() {
    // A variable set to an empty text counts as not set.
    if (qEnvironmentVariableIsEmpty("KQXS_DEBUG"))
        QLoggingCategory::setFilterRules(QStringLiteral("kqxs.*.debug=false"));
}

QString LogDateText(DayNumber day) {
    return QLocale::system().toString(DateFromDayNumber(day), QLocale::ShortFormat);
}

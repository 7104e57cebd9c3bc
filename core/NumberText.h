#pragma once

#include "core/NgayText.h"

#include <QLocale>
#include <QString>

// A whole number in the "#,##0" pattern: digits grouped by three with the
// locale's group separator.
QString FormatGrouped(qint64 value, const QLocale& locale);
// A day as "dd/mm/yyyy".
QString FormatDayDmy(DayNumber day);

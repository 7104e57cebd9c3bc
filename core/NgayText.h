#pragma once

#include <QDate>
#include <QString>
#include <cstdint>

// A date as a whole number of days counted from 30 December 1899; 0 means no
// date. Adding 1 gives the next calendar day, so numbers compare as days.
using DayNumber = int32_t;

DayNumber DayNumberFromDate(const QDate& date); // 0 for an invalid date
QDate DateFromDayNumber(DayNumber day);         // invalid QDate for 0
DayNumber TodayDayNumber();

// "yyyy-mm-dd", zero-padded, joined by "-" whatever the locale.
QString FormatNgayText(DayNumber day);
// "CN", "T2".."T7" by day of week; "T?" for no valid date.
QString GetThuLabel(DayNumber day);
// The one rule for reading a day text back: trim, split at every "-", exactly
// three whole numbers year, month, day forming an existing date; else 0.
DayNumber ParseNgayText(const QString& text);

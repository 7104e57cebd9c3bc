#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

// Texts of the progress display and of a run's outcome.

// "%d giờ %d phút %d giây", "%d phút %d giây" or "%d giây".
QString FormatElapsedTime(int seconds);

// "progress/total", both grouped.
QString ProgressDetailText(int64_t progress, int64_t total, const QLocale& locale);

// Per cent of sets done, rounded half to even, within 0..100.
int ProgressPercent(int64_t progress, int64_t total);

// What a collection that yields no row shows instead of a table.
QString EmptyResultMessage();

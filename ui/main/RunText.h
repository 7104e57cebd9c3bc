#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

// Texts of the progress display.

// "%d giờ %d phút %d giây", "%d phút %d giây" or "%d giây".
QString FormatElapsedTime(int seconds);

// lblProgressDetail before a run, from the text of edtSoLoTren1Bo: "0/" and
// C(100, k) grouped for k = 1..10, "0/0" for an empty or non-numeric text,
// "Không hợp lệ" for any other number.
QString TotalCombinationsText(const QString& kText, const QLocale& locale);

// "progress/total", both grouped.
QString ProgressDetailText(int64_t progress, int64_t total, const QLocale& locale);

// Per cent of sets done, rounded half to even, within 0..100.
int ProgressPercent(int64_t progress, int64_t total);

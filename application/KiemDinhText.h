#pragma once

#include "engine/Backtest.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <vector>

// Texts of the backtest window. Numbers follow the locale: whole numbers
// grouped ("#,##0"), two decimals with its decimal separator, dates as
// dd/mm/yyyy.

// The items of the measure and of the order list, as the main window has them.
const QStringList& KieuThongKeItems();
const QStringList& SapXepItems();

// The sets of a day that hit, each with its lô's summed count on the day:
// "07,45(2) 12,07(1)".
QString HitSetsText(const BacktestDay& day);

// Two decimals, a 5 in the third rounded up, with the whole part grouped as
// "#,##0": 2441.625 in Vietnamese reads 2.441,63.
QString GroupedTwoDecimals(double value, const QLocale& locale);

// Per cent with two decimals and "%".
QString PercentText(double share, const QLocale& locale);

// One line of the summary: what it is and its value.
struct SummaryLine {
    QString caption;
    QString value;
    bool operator==(const SummaryLine&) const = default;
};

// The summary of a backtest, line by line, in words a reader without
// statistics follows: what it means, then the range and setting it ran, the days and the days
// skipped by reason, the hits beside the hits chance gives and their ratio
// with the range it surely lies in, the share of days with a hit beside the
// same sets with their lô drawn at random, the share any sets would reach
// (and why it is no yardstick).
std::vector<SummaryLine> KiemDinhSummary(const BacktestSummary& summary,
                                         const BacktestSettings& settings, const QLocale& locale);

// The note over results whose inputs the user has since changed: they stay
// readable, but say which range and setting they belong to, so that no one
// reads them as the outcome of the inputs on show.
QString EarlierResultsNote(const BacktestSettings& settings, const QLocale& locale);

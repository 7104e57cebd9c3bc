#pragma once

#include "core/KQXSRecord.h"
#include "update/AgreedDayFetch.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The rules that judge one update's days once every day has been asked for.
namespace UpdateReview {

// The longest run of days without a draw (the New Year holiday): a source
// that answers "not found" for more days in a row than this is not looking
// at a holiday.
inline constexpr int kLongestDrawBreak = 7;

// The days to remember as having no draw: every source asked answered "not
// found", and a later day of the same update was stored from sources that
// all answered "not found" for it (so those addresses do work). Days after
// `notAfter` are left out: they may only not be published yet.
std::vector<DayNumber> NoDrawDays(const std::vector<DayFetchResult>& days,
                                  const std::function<bool(DayNumber)>& stored, DayNumber notAfter);

// A source is taken for a moved site or a mistyped address when it answered
// "not found" for at least this share of at least this many days it was
// asked for, days without a draw left out.
inline constexpr int kBrokenSourceMinDays = 8;
inline constexpr int kBrokenSourceNotFoundPercent = 90;

// For each day, whether it counts as a day without a draw when sources are
// judged: no source delivered it, and every source asked (or two of them)
// answered "not found", in a run of such days no longer than
// kLongestDrawBreak.
std::vector<bool> HolidayDays(const std::vector<DayFetchResult>& days);

// Sources (0-based) that answered "not found" on at least
// kBrokenSourceNotFoundPercent % of at least kBrokenSourceMinDays days they
// were asked for, the days without a draw (HolidayDays) not counted: a moved
// site or a mistyped address. A source asked only on holidays is never one.
std::vector<int> BrokenSources(const std::vector<DayFetchResult>& days);

// What an update does with the pages its sources agreed on.
struct Verdicts {
    // Why a day's page is not written: its 27 prizes equal those of another
    // day, stored or fetched in the same update (a source that answers every
    // date with one page, a page that shows another day's table).
    QHash<DayNumber, QString> refused;
    std::vector<DayNumber> confirmed; // stored days the sources agree with again
    std::vector<DayNumber> mended;    // stored days the sources now give other prizes for
};

// Judges the agreed pages of an update. `recheck`: the stored days it asked
// for again; `stored`: every stored day's PrizeKey (nothing when the file could
// not be read, which refuses every page). A stored day whose prizes are
// mended no longer counts with its old prizes, so a day refused earlier for
// equalling them is taken in the same update.
Verdicts Judge(const std::vector<DayFetchResult>& days, const QSet<DayNumber>& recheck,
               const std::optional<QHash<DayNumber, QString>>& stored);

// "2026-12-16 (GDB 12345 → 54321, G1_1 11111 → 22222, …)": the day and its
// first differing prizes, old and new.
QString MendedText(const TKQXSRecord& mended, const QString& oldKey);

// The completion message of an update that left days out or met a broken
// source address.
QString IncompleteText(int processed, int total, int notStored, const std::vector<int>& broken);

// "Source 1 answered "not found" for nearly every day with a draw it was
// asked for: check its address"
QString BrokenSourcesText(const std::vector<int>& sources);

// The first day an update may ask for: that of the archive import.
DayNumber FirstUpdateDay();
// Empty when an update may cover from..to with `lastDay` the latest day whose
// draw may be published; otherwise why not.
QString RangeProblem(DayNumber from, DayNumber to, DayNumber lastDay);

// Days in both lists or either, ascending and each once.
std::vector<DayNumber> Union(std::vector<DayNumber> a, const std::vector<DayNumber>& b);

} // namespace UpdateReview

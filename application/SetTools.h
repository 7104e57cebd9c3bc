#pragma once

#include "core/KQXSRecord.h"

#include <QString>
#include <QStringList>
#include <vector>

// The rules behind the four tools on the working list of lô (the memo). Plain
// functions over texts and draw records; the window only reads its controls,
// calls these and shows the outcome.

// The memo as the tools read it: trimmed, every " " removed, split at every
// ",". Empty pieces count (also one after a trailing comma); an empty text has
// no pieces. Line breaks are not separators and stay inside their piece.
QStringList MemoPieces(const QString& memo);

// The first `count` distinct two-character lô met when reading the set texts
// from the first to the last and each set from left to right.
QStringList FilterLo(const QStringList& setTexts, int count);

// Outcome of "Sắp Xếp".
struct LoSortResult {
    enum Outcome { EmptyMemo, NoValidNumber, Sorted };
    Outcome outcome = EmptyMemo;
    QString text; // the new memo text when sorted: two-digit lô joined by ", "
};
// Every piece that reads as an integer 0..99, ascending, duplicates kept.
LoSortResult SortLo(const QString& memo);

// Outcome of "Tính Trúng".
struct HitCheckResult {
    bool drawFound = false;
    int hits = 0;   // prizes of the day whose lô is in the memo, one per prize
    int pieces = 0; // every piece of the memo, readable or not
};
// Scores the memo's lô against the draw stored for `day`; `days` are in
// ascending date order and searched from the newest.
HitCheckResult CheckHits(const QString& memo, DayNumber day, const std::vector<TKQXSRecord>& days);
// The caption of lblSoNhayTrung for a hit check.
QString HitCaption(const HitCheckResult& result);

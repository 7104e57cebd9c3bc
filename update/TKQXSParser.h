#pragma once

#include "core/KQXSRecord.h"

#include <QString>
#include <QStringList>
#include <array>
#include <mutex>

// Turns one day's results page into a draw record. The page is read as text:
// the part from the special-prize cell on is split at every closing div tag,
// and prize p is the text just before the p-th closing tag. Calls from several
// threads run one after another.
//
// A page may hold more than one results table (the day before's above the
// day's own, a week of days): the table read is the one whose heading, the
// text just before its special-prize cell, names the day asked for.
class TKQXSParser {
public:
    TKQXSParser() = default;
    ~TKQXSParser();
    TKQXSParser(const TKQXSParser&) = delete;
    TKQXSParser& operator=(const TKQXSParser&) = delete;

    // The record of that day, whether or not it passes ValidateRecord. Throws
    // KqxsError when every results table of the page names another day.
    TKQXSRecord ParseHTML(const QString& html, DayNumber date);
    // Where the results table of `date` starts: the first special-prize cell
    // whose heading names that day, else the first whose heading names no day
    // at all; -1 without any. Throws KqxsError ("the page shows 16/12/2026,
    // not 17/12/2026") when every table's heading names another day.
    static qsizetype TableStartFor(const QString& page, DayNumber date);
    // The day a heading names last: d/m/yyyy with "/", "-" or "." between
    // (leading zeros optional, the same mark twice); 0 when it names none.
    static DayNumber LastNamedDay(QStringView text);
    // Digit checks of GDB, G1_1, G4_1, G6_1 and G7_1; logs the first failure.
    bool ValidateRecord(const TKQXSRecord& record) const;
    // The check a page must pass before its day is written: all 27 prizes
    // present, each with its tier's digit count (special prize and first to
    // third prizes 5, fourth and fifth 4, sixth 3, seventh 2). Empty when the
    // record passes, else why it does not.
    static QString FullCheckProblem(const TKQXSRecord& record);
    // Empty unless the page holds the special-prize cell but not the end of
    // the results table after it: a page cut short on the way, whatever the
    // connection said (a chunked answer that stops is not always reported).
    static QString CutShortProblem(const QString& page);

    static bool IsNumberText(const QString& text);
    static bool IsNumberOfLength(const QString& text, int length);
    static QString CleanSegmentText(const QString& segment);
    // The prizes of the first results table, or of the one starting at `start`.
    std::array<QString, kPrizeCount> ExtractNumbers(const QString& page) const;
    std::array<QString, kPrizeCount> ExtractNumbersAt(const QString& page, qsizetype start) const;

private:
    void LogMessage(const QString& message) const;

    std::mutex m_callLock; // held for a whole ParseHTML call
};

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
class TKQXSParser {
public:
    TKQXSParser() = default;
    ~TKQXSParser();
    TKQXSParser(const TKQXSParser&) = delete;
    TKQXSParser& operator=(const TKQXSParser&) = delete;

    // The record of that day, whether or not it passes ValidateRecord.
    TKQXSRecord ParseHTML(const QString& html, DayNumber date);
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
    std::array<QString, kPrizeCount> ExtractNumbers(const QString& page) const;

private:
    void LogMessage(const QString& message) const;

    std::mutex m_callLock; // held for a whole ParseHTML call
};

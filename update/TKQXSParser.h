#pragma once

#include "KQXSRecord.h"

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
    TKQXSRecord ParseHTML(const QString& AHTML, DayNumber ADate);
    // Digit checks of GDB, G1_1, G4_1, G6_1 and G7_1; logs the first failure.
    bool ValidateRecord(const TKQXSRecord& record) const;

    static bool IsNumberText(const QString& text);
    static bool IsNumberOfLength(const QString& text, int length);
    static QString CleanSegmentText(const QString& segment);
    std::array<QString, kPrizeCount> ExtractNumbers(const QString& page) const;

private:
    void LogMessage(const QString& message) const;

    std::mutex m_callLock; // held for a whole ParseHTML call
};

#pragma once

#include "core/KQXSRecord.h"

#include <QByteArray>
#include <QString>
#include <vector>

// Reads a results archive: a CSV file of UTF-8 text, one line per day with the
// columns date (yyyy-mm-dd) and the 27 prizes in canonical order, optionally
// after a header line. Archives store prizes as numbers, so their leading zeros
// are restored from the digit count of each prize's tier. A gzip'd archive (as
// the shipped history is) is read the same way.
//
// What it cannot be sure of is refused, line by line: a line that is not a
// day, a date given twice (named with both lines), a date after today or
// before kFirstArchiveDay. Texts from the file appear in the reasons with
// control characters escaped (\x00).
class ArchiveReader {
public:
    // The most text an archive may hold, compressed or not: the whole history
    // is about 1 MiB, and a gzip file of a few hundred KiB may expand without
    // end.
    static constexpr qint64 kMaxTextBytes = 64LL << 20;

    // The first day an archive may hold: the program's history starts on
    // 1 January 2005 (the update side fetches from there on an empty file),
    // and the 27-prize layout read here is the one published from then on.
    static DayNumber firstArchiveDay();

    struct LineError {
        int line; // 1-based line number in the file
        QString reason;
    };
    struct Result {
        std::vector<TKQXSRecord> records; // in file order
        std::vector<LineError> errors;
    };

    // Throws KqxsError when the file cannot be read or is not UTF-8 text.
    static Result readFile(const QString& path, DayNumber today = TodayDayNumber());
    // The same for the file's bytes; `name` names the file in the message.
    static Result readBytes(const QByteArray& bytes, const QString& name,
                            DayNumber today = TodayDayNumber());
    // The first line is a header unless it has a day's shape (it starts with
    // a digit, or has a date-like first field and 27 prize fields); lines end
    // in LF, CRLF or CR.
    static Result readText(const QString& text, DayNumber today = TodayDayNumber());
};

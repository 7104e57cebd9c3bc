#pragma once

#include "core/ArchiveStream.h"
#include "core/KQXSRecord.h"
#include "core/PublicationTime.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

// Reads a results archive: a CSV file of UTF-8 text, one line per day with the
// columns date (yyyy-mm-dd) and the 27 prizes in canonical order, optionally
// after a header line. Archives store prizes as numbers, so their leading zeros
// are restored from the digit count of each prize's tier. A gzip'd archive (as
// the shipped history is) is read the same way, a piece at a time.
//
// The first line is a header unless it has a day's shape (it starts with a
// digit, or has a date-like first field and 27 prize fields); lines end in
// LF, CRLF or CR.
//
// What it cannot be sure of is refused, line by line: a line that is not a
// day, a date given twice (named with both lines), a date after the latest
// day whose draw may be published or before firstArchiveDay(). Texts from the
// file appear in the reasons with control characters escaped (\x00) and long
// fields cut. Reading stops at the error after the first kMaxErrors: one bad
// line is enough to refuse the archive, and a file of nothing else must not
// flood whoever reads the reasons.
class ArchiveReader {
public:
    static constexpr qint64 kMaxTextBytes = ArchiveStream::kMaxTextBytes; // refused past it
    static constexpr int kMaxErrors = 20;
    // The longest reason; a field from the file is cut well before.
    static constexpr int kMaxReasonChars = 200;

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
        std::vector<LineError> errors;    // at most kMaxErrors
        bool moreErrors = false;          // reading stopped at one more
    };

    // `latestDay`: the last day an archive may hold (LatestPublishedDay).
    // Throws KqxsError when the file cannot be read, is not UTF-8 text or
    // holds no day at all.
    static Result readFile(const QString& path,
                           DayNumber latestDay = LatestPublishedDay(QDateTime::currentDateTime()));
    // The same for the file's bytes; `name` names the file in the messages.
    static Result readBytes(const QByteArray& bytes, const QString& name,
                            DayNumber latestDay = LatestPublishedDay(QDateTime::currentDateTime()));
    static Result readText(const QString& text,
                           DayNumber latestDay = LatestPublishedDay(QDateTime::currentDateTime()));

private:
    static Result read(ArchiveStream& stream, const QString& name, DayNumber latestDay);
};

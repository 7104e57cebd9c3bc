#pragma once

#include "KQXSRecord.h"

#include <QString>
#include <vector>

// Reads a results archive: a CSV file with a header line, then one line per day
// with the columns date (yyyy-mm-dd) and the 27 prizes in canonical order.
// Archives store prizes as numbers, so their leading zeros are restored from the
// digit count of each prize's tier. A gzip'd archive (as the shipped history
// is) is read the same way.
class ArchiveReader {
public:
    struct LineError {
        int line; // 1-based line number in the file
        QString reason;
    };
    struct Result {
        std::vector<TKQXSRecord> records; // in file order
        std::vector<LineError> errors;
    };

    static Result readFile(const QString& path); // throws KqxsError when the file cannot be read
    static Result readText(const QString& text);
};

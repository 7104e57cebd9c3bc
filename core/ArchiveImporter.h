#pragma once

#include "core/KQXSRecord.h"

#include <QString>
#include <vector>

// Writes the days of a results archive into a results file, all or nothing.
class ArchiveImporter {
public:
    struct Summary {
        int newDays = 0;       // not stored before
        int replacedDays = 0;  // stored before with different prizes
        int unchangedDays = 0; // stored before with the same prizes; not rewritten
        QString first;         // the archive's first and last day, "yyyy-mm-dd"
        QString last;
        int written() const { return newDays + replacedDays; }
    };

    // Refuses a file that fails SQLite's quick check before anything is
    // written; then writes every new or changed day in one transaction (a
    // missing file is created with the KQXS table). Throws KqxsError, having
    // written nothing, on any failure.
    static Summary write(const std::vector<TKQXSRecord>& records, const QString& databasePath);

    // "Đã ghi N ngày, từ A đến B: n ngày mới, r ngày thay bằng giải khác, u
    // ngày không đổi", or "Đã ghi 0 ngày" for an empty archive.
    static QString summaryText(const Summary& summary);
};

// Makes a results file holding every day of a results archive. Writes a
// neighbouring temporary file and renames it, so that an interrupted run never
// leaves a partial KQXS.db; fails (KqxsError) when the archive has a bad line
// or the database already exists.
void CreateDatabaseFromArchive(const QString& archive, const QString& database);

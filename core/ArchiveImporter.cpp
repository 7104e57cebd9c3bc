/*
 * Brings archive days into an SQLite results file in two ways. An import checks the file, compares
 * the incoming days with the stored ones and upserts only those that are new or differ. Building a
 * database instead reads the whole archive first, fills a temporary neighbour and renames it into
 * place. Failures reach the caller as exceptions.
 */
#include "core/ArchiveImporter.h"

#include "core/ArchiveReader.h"
#include "core/KQXSDatabase.h"
#include "core/KqxsError.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <algorithm>

ArchiveImporter::Summary ArchiveImporter::write(const std::vector<TKQXSRecord>& records,
                                                const QString& databasePath) {
    KQXSDatabase db(databasePath, KQXSDatabase::OpenMode::CreateIfMissing);
    db.open();
    // A damaged file would take the new days and still be damaged: say so
    // before touching it.
    QStringList findings;
    // One finding may span several lines; splitting them makes the limit and the count below work
    // on single lines.
    for (const QString& finding : db.quickCheck())
        findings += finding.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!findings.isEmpty()) {
        // With five findings, three are shown and the text ends by naming 2 others.
        constexpr int kShown = 3;
        QString shown = EscapedText(findings.mid(0, kShown).join(QStringLiteral("; ")));
        if (findings.size() > kShown)
            shown += QStringLiteral("; và %1 lỗi khác").arg(findings.size() - kShown);
        throw KqxsError(
            QStringLiteral(
                "%1 không qua được kiểm tra nhanh (quick_check) của SQLite, không ghi gì: %2")
                .arg(databasePath, shown));
    }
    std::vector<TKQXSRecord> stored;
    db.loadAll(stored);
    // The map points into stored, which must therefore stay unchanged while the map is in use.
    // Days are matched by their Ngay text, not by NgayDate.
    QHash<QString, const TKQXSRecord*> storedByDay;
    for (const TKQXSRecord& day : stored)
        storedByDay.insert(day.Ngay, &day);

    Summary summary;
    std::vector<TKQXSRecord> changed;
    for (const TKQXSRecord& day : records) {
        // A day that is not stored yields a null pointer, which marks it as new.
        const TKQXSRecord* before = storedByDay.value(day.Ngay);
        if (!before) {
            ++summary.newDays;
            changed.push_back(day);
        } else if (before->Prizes != day.Prizes) {
            ++summary.replacedDays;
            changed.push_back(day);
        } else {
            ++summary.unchangedDays;
        }
    }
    // The records need not be in date order, so the ends are searched for; with no records there
    // is nothing to dereference and both texts stay empty.
    if (!records.empty()) {
        const auto [first, last] = std::minmax_element(
            records.begin(), records.end(),
            [](const TKQXSRecord& a, const TKQXSRecord& b) { return a.NgayDate < b.NgayDate; });
        summary.first = first->Ngay;
        summary.last = last->Ngay;
    }
    // The counts were taken beforehand, but a throw here means the caller never receives them.
    db.upsertAll(changed);
    return summary;
}

QString ArchiveImporter::summaryText(const Summary& summary) {
    // An empty first day means the archive had no records. An import where nothing changed still
    // gets the long text, with 0 days written.
    if (summary.first.isEmpty())
        return QStringLiteral("Đã ghi 0 ngày");
    return QStringLiteral("Đã ghi %1 ngày, từ %2 đến %3: %4 ngày mới, %5 ngày thay bằng giải khác, "
                          "%6 ngày không đổi")
        .arg(summary.written())
        .arg(summary.first, summary.last)
        .arg(summary.newDays)
        .arg(summary.replacedDays)
        .arg(summary.unchangedDays);
}

void CreateDatabaseFromArchive(const QString& archive, const QString& database) {
    if (QFileInfo::exists(database))
        throw KqxsError(QStringLiteral("%1 đã tồn tại").arg(database));
    // The archive is read and checked before any file is created; one bad line is enough to stop,
    // and the first is reported with its line number.
    const ArchiveReader::Result read = ArchiveReader::readFile(archive);
    if (!read.errors.empty())
        throw KqxsError(QStringLiteral("%1:%2: %3")
                            .arg(archive)
                            .arg(read.errors.front().line)
                            .arg(read.errors.front().reason));

    // A name of its own in the same folder, so the rename below stays on one
    // file system; QTemporaryFile only picks the name.
    QString partial;
    {
        // The inner block destroys this object before the database opens the path, leaving only
        // the name in use.
        QTemporaryFile name(database + QStringLiteral(".XXXXXX.part"));
        if (!name.open())
            throw KqxsError(QStringLiteral("không ghi được vào thư mục %1")
                                .arg(QFileInfo(database).absolutePath()));
        partial = name.fileName();
    }
    QFile::remove(partial);
    try {
        KQXSDatabase db(partial, KQXSDatabase::OpenMode::CreateIfMissing);
        db.open();
        db.upsertAll(read.records);
        // Closed before the rename, so the file is not moved while the database is open.
        db.close();
    } catch (...) {
        // By now unwinding has destroyed db, so the partial file is no longer held by it.
        QFile::remove(partial);
        throw;
    }
    // rename() never replaces: a KQXS.db made meanwhile by another start wins.
    if (!QFile::rename(partial, database)) {
        // Losing the rename to a database that now exists counts as success; only the partial copy
        // is dropped.
        QFile::remove(partial);
        if (!QFileInfo::exists(database))
            throw KqxsError(QStringLiteral("không tạo được %1").arg(database));
    }
}

#pragma once

#include "core/KQXSRecord.h"

#include <QString>
#include <QTemporaryDir>
#include <vector>

// A results file with the KQXS table in a temporary folder of its own.
class TestDatabase {
public:
    TestDatabase();
    QString path() const { return m_dir.filePath(QStringLiteral("KQXS.db")); }
    QString dir() const { return m_dir.path(); }
    void write(const std::vector<TKQXSRecord>& records) const;
    // Makes every later upsert of that day fail, as a damaged or locked row would.
    void refuseDay(const QString& ngay) const;
    // Replaces the KQXS table by a copy made with CREATE TABLE ... AS SELECT,
    // which keeps the rows and loses the unique rule on Ngay.
    void copyWithoutUniqueRule() const;
    // One more row for a stored day, as such a copy takes it.
    void storeAgain(const QString& ngay) const;
    // Runs one statement of the test's own on the file.
    void exec(const QString& sql) const;

private:
    QTemporaryDir m_dir;
};

// A usable day: every prize filled. Prize i is the five-digit text ending in
// lo[i % lo.size()] (tests pick the lô a day draws).
TKQXSRecord MakeDay(const QString& ngay, const std::vector<int>& lo = {0});

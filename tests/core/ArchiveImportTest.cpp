#include "ArchiveReader.h"
#include "KQXSDatabase.h"
#include "TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

const char* kHeader =
    "date,special,prize1,prize2_1,prize2_2,prize3_1,prize3_2,prize3_3,prize3_4,prize3_5,prize3_6,"
    "prize4_1,prize4_2,prize4_3,prize4_4,prize5_1,prize5_2,prize5_3,prize5_4,prize5_5,prize5_6,"
    "prize6_1,prize6_2,prize6_3,prize7_1,prize7_2,prize7_3,prize7_4\n";

// A line whose prizes are all 1 but for the given special prize and last seventh prize.
QString line(const QString& date, const QString& special = "966", const QString& last = "0") {
    QStringList cells{date, special};
    for (int i = 1; i < 26; ++i)
        cells << "1";
    cells << last;
    return cells.join(',') + "\n";
}

struct ToolRun {
    int exitCode;
    QString out;
    QString err;
};

ToolRun runImport(const QString& csv, const QString& db) {
    QTemporaryDir dir;
    const QString archive = dir.filePath("archive.csv");
    QFile f(archive);
    f.open(QIODevice::WriteOnly);
    f.write(csv.toUtf8());
    f.close();
    QProcess p;
    p.start(QStringLiteral(KQXS_IMPORT_TOOL), {archive, "--db", db});
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

std::vector<TKQXSRecord> load(const QString& path) {
    KQXSDatabase db(path);
    std::vector<TKQXSRecord> rows;
    db.loadAll(rows);
    return rows;
}

} // namespace

TEST(ArchiveReader, RestoresLeadingZerosByTier) {
    const auto result = ArchiveReader::readText(QString(kHeader) + line("2024-03-05", "966", "0"));
    ASSERT_TRUE(result.errors.empty());
    ASSERT_EQ(result.records.size(), 1u);
    const TKQXSRecord& r = result.records[0];
    EXPECT_EQ(r.Ngay, "2024-03-05");
    EXPECT_EQ(r.Thu, "T3");
    EXPECT_EQ(r.Prizes[0], "00966");
    EXPECT_EQ(r.Prizes[1], "00001");
    EXPECT_EQ(r.Prizes[9], "00001"); // third prize: 5 digits
    EXPECT_EQ(r.Prizes[10], "0001"); // fourth prize: 4 digits
    EXPECT_EQ(r.Prizes[19], "0001"); // fifth prize: 4 digits
    EXPECT_EQ(r.Prizes[20], "001");  // sixth prize: 3 digits
    EXPECT_EQ(r.Prizes[26], "00");   // seventh prize: 2 digits
}

TEST(ArchiveReader, ReportsEveryBadLineWithItsNumber) {
    const QString csv = QString(kHeader) + line("2024-03-05") + line("2024-02-30") +
                        "2024-03-07,1,2\n" + line("2024-03-08", "12a45") +
                        line("2024-03-09", "1", "123") + line("05/03/2024");
    const auto result = ArchiveReader::readText(csv);
    ASSERT_EQ(result.errors.size(), 5u);
    EXPECT_EQ(result.errors[0].line, 3);
    EXPECT_TRUE(result.errors[0].reason.contains("date"));
    EXPECT_EQ(result.errors[1].line, 4);
    EXPECT_TRUE(result.errors[1].reason.contains("columns"));
    EXPECT_EQ(result.errors[2].line, 5);
    EXPECT_EQ(result.errors[3].line, 6); // 123 is too long for a seventh prize
    EXPECT_TRUE(result.errors[3].reason.contains("G7_4"));
    EXPECT_EQ(result.errors[4].line, 7);
}

TEST(ImportTool, WritesEveryDayAndKeepsOtherStoredDays) {
    TestDatabase file;
    file.write({MakeDay("2020-01-01", {7}), MakeDay("2024-03-05", {7})});
    const ToolRun run =
        runImport(QString(kHeader) + line("2024-03-05") + line("2024-03-06"), file.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("2 days written, from 2024-03-05 to 2024-03-06"))
        << run.out.toStdString();
    const auto rows = load(file.path());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Prizes[0], "12307"); // a day not in the archive is kept
    EXPECT_EQ(rows[1].Prizes[0], "00966"); // the archive's day replaces the stored one
}

TEST(ImportTool, BadArchiveWritesNothing) {
    TestDatabase file;
    file.write({MakeDay("2020-01-01")});
    const ToolRun run =
        runImport(QString(kHeader) + line("2024-03-05") + line("2024-13-01"), file.path());
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(":3:")) << run.err.toStdString();
    EXPECT_EQ(load(file.path()).size(), 1u);
}

TEST(ImportTool, CreatesAFreshFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("fresh.db");
    const ToolRun run = runImport(QString(kHeader) + line("2024-03-05"), path);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(load(path).size(), 1u);
}

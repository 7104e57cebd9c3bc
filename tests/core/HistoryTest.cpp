// The shipped draw history and the gzip'd archives it is read from.
#include "core/ArchiveReader.h"
#include "core/KqxsError.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

const QByteArray kHeader =
    "date,special,prize1,prize2_1,prize2_2,prize3_1,prize3_2,prize3_3,prize3_4,prize3_5,prize3_6,"
    "prize4_1,prize4_2,prize4_3,prize4_4,prize5_1,prize5_2,prize5_3,prize5_4,prize5_5,prize5_6,"
    "prize6_1,prize6_2,prize6_3,prize7_1,prize7_2,prize7_3,prize7_4\n";

QByteArray Line(const char* date, int seed) {
    QByteArray line = date;
    for (int p = 0; p < kPrizeCount; ++p)
        line += ',' + QByteArray::number((seed * 7919 + p * 104729) % 100);
    return line + '\n';
}

QByteArray Gzip(const QByteArray& text) {
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("x.gz")).toLocal8Bit();
    gzFile out = gzopen(path.constData(), "wb9");
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(gzwrite(out, text.constData(), static_cast<unsigned>(text.size())), text.size());
    gzclose(out);
    QFile f(QString::fromLocal8Bit(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

void ExpectSameRecords(const ArchiveReader::Result& a, const ArchiveReader::Result& b) {
    ASSERT_EQ(a.records.size(), b.records.size());
    for (size_t i = 0; i < a.records.size(); ++i) {
        EXPECT_EQ(a.records[i].Ngay, b.records[i].Ngay);
        EXPECT_EQ(a.records[i].Prizes, b.records[i].Prizes);
    }
}

} // namespace

TEST(ShippedHistory, HoldsEveryDayWithItsLeadingZeros) {
    const ArchiveReader::Result read = ArchiveReader::readFile(QStringLiteral(KQXS_HISTORY));
    ASSERT_TRUE(read.errors.empty()) << read.errors.front().reason.toStdString();
    ASSERT_EQ(read.records.size(), 7530u);
    EXPECT_EQ(read.records.front().Ngay, "2005-10-01");
    EXPECT_EQ(read.records.back().Ngay, "2026-08-22");
    for (size_t i = 0; i < read.records.size(); ++i) {
        const TKQXSRecord& day = read.records[i];
        if (i > 0) {
            ASSERT_LT(read.records[i - 1].NgayDate, day.NgayDate) << day.Ngay.toStdString();
        }
        for (int p = 0; p < kPrizeCount; ++p)
            ASSERT_EQ(day.Prizes[p].size(), kPrizeDigits[p])
                << day.Ngay.toStdString() << " " << kPrizeNames[p];
    }
    // A day whose prizes lost zeros in the data set: 79, 43 and 9 there.
    const TKQXSRecord& third = read.records[2];
    EXPECT_EQ(third.Ngay, "2005-10-03");
    EXPECT_EQ(third.Prizes[10], "0079"); // G4_1
    EXPECT_EQ(third.Prizes[20], "043");  // G6_1
    EXPECT_EQ(third.Prizes[23], "09");   // G7_1
}

TEST(ArchiveReader, ReadsAGzipArchiveAsItsText) {
    const QByteArray text = kHeader + Line("2024-03-05", 1) + Line("2024-03-06", 2) +
                            Line("2024-03-07", 3) + Line("2024-03-08", 4);
    QTemporaryDir dir;
    const auto plain = ArchiveReader::readFile(WriteFile(dir, "a.csv", text));
    ASSERT_EQ(plain.records.size(), 4u);
    ExpectSameRecords(ArchiveReader::readFile(WriteFile(dir, "a.csv.gz", Gzip(text))), plain);
    // Two gzip members one after the other, as `cat a.gz b.gz` makes.
    const int half = text.indexOf("2024-03-07");
    ExpectSameRecords(ArchiveReader::readFile(
                          WriteFile(dir, "b.csv.gz", Gzip(text.left(half)) + Gzip(text.mid(half)))),
                      plain);
}

TEST(ArchiveReader, DamagedGzipIsAnErrorNotAShortArchive) {
    QByteArray text = kHeader;
    for (int i = 1; i <= 28; ++i)
        text += Line(QStringLiteral("2024-02-%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1(), i);
    const QByteArray packed = Gzip(text);
    QByteArray flipped = packed;
    flipped[packed.size() / 2] = static_cast<char>(flipped[packed.size() / 2] ^ 0x55);
    QTemporaryDir dir;
    for (const QByteArray& damaged : {packed.left(packed.size() / 2), flipped,
                                      packed.left(packed.size() - 4), packed + "junk"}) {
        const QString path = WriteFile(dir, "d.csv.gz", damaged);
        EXPECT_THROW(ArchiveReader::readFile(path), KqxsError) << damaged.size();
    }
}

TEST(ImportTool, ReadsTheShippedHistory) {
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("KQXS.db"));
    QProcess p;
    p.start(QStringLiteral(KQXS_IMPORT_TOOL), {QStringLiteral(KQXS_HISTORY), "--db", db});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(
        p.readAllStandardOutput().contains("7530 days written, from 2005-10-01 to 2026-08-22"));
}

// A small gzip file may expand without end: it is expanded a piece at a
// time and refused past the limit, before anything is written.
TEST(ImportTool, RefusesAnArchiveThatExpandsPastTheLimit) {
    QTemporaryDir dir;
    const QString bomb = dir.filePath(QStringLiteral("bomb.csv.gz"));
    {
        gzFile out = gzopen(bomb.toLocal8Bit().constData(), "wb9");
        ASSERT_NE(out, nullptr);
        const QByteArray chunk = kHeader + QByteArray(1 << 20, ' ');
        for (qint64 written = 0; written <= ArchiveReader::kMaxTextBytes; written += chunk.size())
            ASSERT_EQ(gzwrite(out, chunk.constData(), static_cast<unsigned>(chunk.size())),
                      chunk.size());
        gzclose(out);
    }
    ASSERT_LT(QFileInfo(bomb).size(), 1 << 20);
    try {
        ArchiveReader::readFile(bomb);
        ADD_FAILURE() << "read";
    } catch (const KqxsError& e) {
        EXPECT_TRUE(e.message().contains("more than 64 MiB of text")) << e.message().toStdString();
    }
    const QString db = dir.filePath(QStringLiteral("KQXS.db"));
    QProcess p;
    p.start(QStringLiteral(KQXS_IMPORT_TOOL), {bomb, "--db", db});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("more than 64 MiB of text"));
    EXPECT_FALSE(QFile::exists(db));
}

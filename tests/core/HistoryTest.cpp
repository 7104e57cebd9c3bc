// The shipped draw history and the gzip'd archives it is read from.
#include "core/ArchiveReader.h"
#include "core/ArchiveStream.h"
#include "core/KqxsError.h"

#include <QBuffer>
#include <QCryptographicHash>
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

// One archive line with the date and a number for each prize, different from seed to seed so that
// mixed-up days would be noticed. Numbers carry no leading zeros: seed 1 at p = 3 gives 322106 %
// 100, written as "6", so the reader has to accept texts shorter than the tier.
QByteArray Line(const char* date, int seed) {
    QByteArray line = date;
    for (int p = 0; p < kPrizeCount; ++p)
        line += ',' + QByteArray::number((seed * 7919 + p * 104729) % 100);
    return line + '\n';
}

// Packs the text as one complete gzip member, by way of a temporary file because zlib's gz calls
// work on files. Results can be joined to form an archive of several members.
QByteArray Gzip(const QByteArray& text) {
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("x.gz")).toLocal8Bit();
    gzFile out = gzopen(path.constData(), "wb9");
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(gzwrite(out, text.constData(), static_cast<unsigned>(text.size())), text.size());
    // Closing writes the remaining compressed data and the trailer, so it has to come before the
    // file is read back.
    gzclose(out);
    QFile f(QString::fromLocal8Bit(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes are certain to be on disk once f is destroyed at the return, before a caller can
    // use the path.
    f.write(bytes);
    return path;
}

// The text of a gzip file.
QByteArray Gunzip(const QString& path) {
    gzFile in = gzopen(path.toLocal8Bit().constData(), "rb");
    EXPECT_NE(in, nullptr);
    QByteArray text;
    char piece[1 << 16];
    // gzread returns 0 at the end and a negative number on an error, and either one ends the loop.
    for (int got; (got = gzread(in, piece, sizeof piece)) > 0;)
        text.append(piece, got);
    gzclose(in);
    return text;
}

// SHA-256 of the records as "Ngay,Thu,GDB,...,G7_4" lines.
QByteArray RecordsDigest(const std::vector<TKQXSRecord>& records) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const TKQXSRecord& r : records) {
        QStringList cells{r.Ngay, r.Thu};
        for (const QString& prize : r.Prizes)
            cells << prize;
        // The commas and the line end keep cell borders in the hash, so "1","23" and "12","3"
        // differ. ID and NgayDate are not part of it.
        hash.addData((cells.join(u',') + u'\n').toUtf8());
    }
    return hash.result().toHex();
}

// Compares days and prize texts only, not the error lists. The sizes come first because the loop
// indexes both lists; a mismatch there leaves this helper, not the calling test.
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
    // The span from the first to the last day has 7631 calendar days, so 101 of them have no draw.
    // That is why the loop below asks for rising dates and not for consecutive ones.
    ASSERT_EQ(read.records.size(), 7530u);
    EXPECT_EQ(read.records.front().Ngay, "2005-10-01");
    EXPECT_EQ(read.records.back().Ngay, "2026-08-22");
    for (size_t i = 0; i < read.records.size(); ++i) {
        const TKQXSRecord& day = read.records[i];
        if (i > 0) {
            ASSERT_LT(read.records[i - 1].NgayDate, day.NgayDate) << day.Ngay.toStdString();
        }
        // An exact width for each prize is what reveals a lost leading zero, since "79" and "0079"
        // are the same number.
        for (int p = 0; p < kPrizeCount; ++p)
            ASSERT_EQ(day.Prizes[p].size(), kPrizeDigits[p])
                << day.Ngay.toStdString() << " " << kPrizeNames[p];
    }
    // A day whose prizes lost zeros in the data set: 79, 43 and 9 there.
    const TKQXSRecord& third = read.records[2];
    // The tiers before G4 hold 1 + 1 + 2 + 6 = 10 texts, so G4_1 has index 10. Four of G4 and six
    // of G5 bring G6_1 to 20, and three of G6 bring G7_1 to 23.
    EXPECT_EQ(third.Ngay, "2005-10-03");
    EXPECT_EQ(third.Prizes[10], "0079"); // G4_1
    EXPECT_EQ(third.Prizes[20], "043");  // G6_1
    EXPECT_EQ(third.Prizes[23], "09");   // G7_1
}

// Every day of the shipped history as the reader gave it when it expanded
// the whole file first and split the text: read a piece at a time, whatever
// the line ends, it gives the very same days.
TEST(ShippedHistory, ReadsAsTheWholeTextDid) {
    // Tied to the exact shipped data and to the line layout in RecordsDigest: a change to either
    // needs a new digest, and new days also change the count of 7530.
    const QByteArray kDigest = "437120f7a7967b5c7bb8473c8e7baa2b571dca50296175c5de8f3d126ad4958b";
    const QByteArray text = Gunzip(QStringLiteral(KQXS_HISTORY));
    // With no CR in the source, the replacements below give files that use purely CRLF or purely
    // CR.
    ASSERT_FALSE(text.contains('\r'));
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString path;
    };
    const Case cases[] = {
        {"gzip", QStringLiteral(KQXS_HISTORY)},
        {"LF", WriteFile(dir, "lf.csv", text)},
        {"CRLF", WriteFile(dir, "crlf.csv", QByteArray(text).replace("\n", "\r\n"))},
        {"CR", WriteFile(dir, "cr.csv", QByteArray(text).replace('\n', '\r'))},
    };
    for (const Case& c : cases) {
        const ArchiveReader::Result read = ArchiveReader::readFile(c.path);
        EXPECT_TRUE(read.errors.empty()) << c.name;
        EXPECT_EQ(read.records.size(), 7530u) << c.name;
        EXPECT_EQ(RecordsDigest(read.records), kDigest) << c.name;
    }
}

// Lines come out the same however the file's pieces cut them, a CRLF
// included, in plain text and across gzip members.
TEST(ArchiveStream, LinesDoNotDependOnWhereThePiecesEnd) {
    // Five bytes over the limit, to show that an overlong line is cut in bytes while size still
    // reports its full length.
    const QByteArray longLine(ArchiveStream::kMaxLineBytes + 5, 'x');
    const QByteArray text = "one\r\ntwo\rthree\n\nfour\r\r\n" + longLine + "\nlast";
    struct Expected {
        QByteArray bytes;
        qint64 offset;
        qint64 size;
    };
    // Offsets count bytes of the expanded text, line ends included: "one" and its CRLF take 5, so
    // "two" starts at 5. In "four\r\r\n" the first CR ends "four" at 20, and the CRLF then ends an
    // empty line that starts at 21.
    const std::vector<Expected> expected = {
        {"one", 0, 3},
        {"two", 5, 3},
        {"three", 9, 5},
        {"", 15, 0},
        {"four", 16, 4},
        {"", 21, 0},
        {longLine.left(ArchiveStream::kMaxLineBytes), 23, longLine.size()},
        {"last", 24 + longLine.size(), 4},
    };
    const int insideCrLf = 4; // "one\r" | "\ntwo..."
    struct Source {
        const char* name;
        QByteArray bytes;
    };
    const Source sources[] = {
        {"plain", text},
        {"gzip", Gzip(text)},
        {"two gzip members", Gzip(text.left(insideCrLf)) + Gzip(text.mid(insideCrLf))},
    };
    for (const Source& source : sources) {
        // Pieces of one byte part every CR from its LF; the other sizes move the cuts to different
        // places.
        for (const qsizetype piece : {1, 2, 3, 7, 1 << 16}) {
            SCOPED_TRACE(std::string(source.name) + ", pieces of " + std::to_string(piece));
            QBuffer device;
            device.setData(source.bytes);
            ASSERT_TRUE(device.open(QIODevice::ReadOnly));
            ArchiveStream stream(device, "text", piece);
            // Looking at the head must not use it up: the first line read afterwards is still
            // "one" at offset 0. With small pieces it also has to gather several of them.
            EXPECT_EQ(stream.head(6), "one\r\nt");
            ArchiveStream::Line line;
            for (size_t i = 0; i < expected.size(); ++i) {
                ASSERT_TRUE(stream.next(line)) << i;
                EXPECT_EQ(line.number, static_cast<int>(i) + 1);
                EXPECT_EQ(line.bytes, expected[i].bytes) << i;
                EXPECT_EQ(line.offset, expected[i].offset) << i;
                EXPECT_EQ(line.size, expected[i].size) << i;
            }
            // "last" has no line end and still counts as a line, but no empty line follows it.
            EXPECT_FALSE(stream.next(line));
        }
    }
}

TEST(ArchiveReader, ReadsAGzipArchiveAsItsText) {
    const QByteArray text = kHeader + Line("2024-03-05", 1) + Line("2024-03-06", 2) +
                            Line("2024-03-07", 3) + Line("2024-03-08", 4);
    QTemporaryDir dir;
    const auto plain = ArchiveReader::readFile(WriteFile(dir, "a.csv", text));
    // Stops the test here if the plain text was not read, so that the comparisons below cannot
    // pass on empty results.
    ASSERT_EQ(plain.records.size(), 4u);
    ExpectSameRecords(ArchiveReader::readFile(WriteFile(dir, "a.csv.gz", Gzip(text))), plain);
    // Two gzip members one after the other, as `cat a.gz b.gz` makes.
    const int half = text.indexOf("2024-03-07");
    // The cut falls at the start of a line, and only the first member carries the header, so the
    // second makes sense only as a continuation of the first.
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
    // Four kinds of damage: half the file missing, one byte changed in the middle, the end cut off
    // and stray bytes after it. A gzip trailer is a 4-byte checksum and a 4-byte length, so losing
    // the last 4 bytes leaves all the text readable and still has to be an error.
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
    // exitCode() means something only after the process has ended, so a timeout of one minute
    // stops the test here.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(
        p.readAllStandardOutput().contains("Đã ghi 7530 ngày, từ 2005-10-01 đến 2026-08-22"));
}

// A small gzip file may expand without end: it is expanded a piece at a
// time, and blank lines, passed over, are refused past the limit, before
// anything is written.
TEST(ImportTool, RefusesAnArchiveThatExpandsPastTheLimit) {
    QTemporaryDir dir;
    const QString bomb = dir.filePath(QStringLiteral("bomb.csv.gz"));
    {
        gzFile out = gzopen(bomb.toLocal8Bit().constData(), "wb9");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(gzwrite(out, kHeader.constData(), static_cast<unsigned>(kHeader.size())),
                  kHeader.size());
        const QByteArray chunk(1 << 20, '\n');
        // The loop runs once more when written equals the limit, so the blank lines alone exceed
        // it. With the 64 MiB named in the message, that is 65 chunks of 1 MiB.
        for (qint64 written = 0; written <= ArchiveReader::kMaxTextBytes; written += chunk.size())
            ASSERT_EQ(gzwrite(out, chunk.constData(), static_cast<unsigned>(chunk.size())),
                      chunk.size());
        gzclose(out);
    }
    // The packed file stays under 1 MiB, so its size on disk gives no hint; only counting the
    // expanded text can lead to the refusal.
    ASSERT_LT(QFileInfo(bomb).size(), 1 << 20);
    try {
        ArchiveReader::readFile(bomb);
        ADD_FAILURE() << "read";
    } catch (const KqxsError& e) {
        EXPECT_TRUE(e.message().contains("hơn 64 MiB văn bản")) << e.message().toStdString();
    }
    const QString db = dir.filePath(QStringLiteral("KQXS.db"));
    QProcess p;
    p.start(QStringLiteral(KQXS_IMPORT_TOOL), {bomb, "--db", db});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("hơn 64 MiB văn bản"));
    // The refusal has to come before the tool creates its database, not just before it stores a
    // day.
    EXPECT_FALSE(QFile::exists(db));
}

// An archive of nothing but bad lines, 2 bytes each, as a 64 KB gzip file of
// 22 million of them is: the first 20 are named and the reading stops there.
TEST(ImportTool, NamesTwentyBadLinesAndStops) {
    QTemporaryDir dir;
    QByteArray flood;
    for (int i = 0; i < 1000000; ++i)
        flood += "1,\n";
    const QString archive = WriteFile(dir, "flood.csv.gz", Gzip(flood));
    const QString db = dir.filePath(QStringLiteral("KQXS.db"));
    QProcess p;
    p.start(QStringLiteral(KQXS_IMPORT_TOOL), {archive, "--db", db});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    QString expected;
    for (int line = 1; line <= 20; ++line)
        expected += QStringLiteral("%1:%2: cần 28 cột, có 2 cột\n").arg(archive).arg(line);
    expected += QStringLiteral("… và còn nữa\nhơn 20 dòng sai; không ghi gì\n");
    // The whole error output is compared, so a twenty-first named line or any extra text would
    // fail the test.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()), expected);
    EXPECT_FALSE(QFile::exists(db));
}

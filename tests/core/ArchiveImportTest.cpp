/*
 * Checks how archive text in CSV form becomes day records, and how the import tool puts those days
 * into a results database. The reader is called directly and judged by its records, its numbered
 * errors or its refusal of the whole file. The tools run as separate processes and are judged by
 * exit code, output and what the database holds afterwards. Rows come from one helper that fills
 * in unremarkable prizes, so a test spells out just the cells it is about. Direct calls to
 * readBytes are given the latest allowed day, which keeps their results independent of the clock.
 */
#include "core/ArchiveReader.h"
#include "core/KQXSDatabase.h"
#include "core/KqxsError.h"
#include "core/PublicationTime.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

// 28 columns: the date and 27 prizes (1 special, 1 first, 2 second, 6 third, 4 fourth, 6 fifth, 3
// sixth, 4 seventh). It ends with its own LF, so rows can be appended directly.
const char* kHeader =
    "date,special,prize1,prize2_1,prize2_2,prize3_1,prize3_2,prize3_3,prize3_4,prize3_5,prize3_6,"
    "prize4_1,prize4_2,prize4_3,prize4_4,prize5_1,prize5_2,prize5_3,prize5_4,prize5_5,prize5_6,"
    "prize6_1,prize6_2,prize6_3,prize7_1,prize7_2,prize7_3,prize7_4\n";

// A line whose prizes are all 1 but for the given special prize and last seventh prize.
QString line(const QString& date, const QString& special = "966", const QString& last = "0") {
    // The date, the special prize, 25 ones from the loop and the last prize make the 28 cells of a
    // full row. A comma inside an argument would shift the columns, as nothing is quoted.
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

// Runs the import tool on the given text. The archive is closed before the start so that its bytes
// are on disk, and its folder lives until this function returns, after the wait. The exit code and
// output are read after the wait because they are complete only once the process has ended.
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

// Reads the stored rows back through the database class rather than from the tool's words. The
// callers index them with the earliest day first.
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
    // 5 March 2024 is a Tuesday; the reader works out the weekday from the date, as the archive
    // has no column for it.
    EXPECT_EQ(r.Thu, "T3");
    // The archive holds prizes as plain numbers without their leading zeros, so 966 has to be
    // padded to the five digits of a special prize. Indexes 0 to 26 follow the column order of the
    // header.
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
    EXPECT_TRUE(result.errors[0].reason.contains("ngày không hợp lệ"));
    EXPECT_EQ(result.errors[1].line, 4);
    EXPECT_TRUE(result.errors[1].reason.contains("cột"));
    EXPECT_EQ(result.errors[2].line, 5);
    EXPECT_EQ(result.errors[3].line, 6); // 123 is too long for a seventh prize
    EXPECT_TRUE(result.errors[3].reason.contains("G7_4"));
    EXPECT_EQ(result.errors[4].line, 7);
}

TEST(ImportTool, WritesEveryDayAndKeepsOtherStoredDays) {
    TestDatabase file;
    // The 7 shows up as the last digits of the stored special prize, 12307, which tells a stored
    // row from one taken from the archive (00966).
    file.write({MakeDay("2020-01-01", {7}), MakeDay("2024-03-05", {7})});
    const ToolRun run =
        runImport(QString(kHeader) + line("2024-03-05") + line("2024-03-06"), file.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("Đã ghi 2 ngày, từ 2024-03-05 đến 2024-03-06"))
        << run.out.toStdString();
    const auto rows = load(file.path());
    // One day untouched, one replaced and one new.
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
    // Nothing exists at this path, so the tool has to create the database along with its table.
    const QString path = dir.filePath("fresh.db");
    const ToolRun run = runImport(QString(kHeader) + line("2024-03-05"), path);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(load(path).size(), 1u);
}

namespace {

// A fixed upper bound for the days. With the real date, cases such as 2024-03-21 being too late
// would change their outcome as time passes.
const DayNumber kImportDay = DayNumberFromDate(QDate(2024, 3, 20)); // "today" of the table

// Copies the string's UTF-16 code units as they lie in memory, two bytes each, so the result is
// little-endian on a little-endian machine. No byte-order mark is added; a test that wants one
// puts it in front.
QByteArray Utf16Le(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// The message of the reader's refusal of the whole file; empty when it reads.
QString RefusalOf(const QByteArray& bytes) {
    // Only KqxsError counts as a refusal; any other exception passes through and fails the test.
    // Errors on single lines do not throw, so they give an empty text here.
    try {
        ArchiveReader::readBytes(bytes, "archive.csv", kImportDay);
        return {};
    } catch (const KqxsError& e) {
        return e.message();
    }
}

} // namespace

// What the reader keeps and what it refuses, with the lines it names.
TEST(ArchiveReader, RefusesWhatItCannotBeSureOf) {
    struct Expected {
        int line;
        const char* reason;
    };
    // A case lists both the days that survive and the complete errors, because a bad line must be
    // reported without costing the good lines around it.
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList days;             // read, in file order
        std::vector<Expected> errors; // reason: the whole text
    };
    const QByteArray header = kHeader;
    const QByteArray a = line("2024-03-05").toUtf8();
    const QByteArray b = line("2024-03-06").toUtf8();
    // Takes the text by value, so the shared rows keep their LF while a case builds its own line
    // ends.
    auto chop = [](QByteArray text) {
        text.chop(1); // the line's own LF
        return text;
    };
    const Case cases[] = {
        {"no header: the first line is a day", a + b, {"2024-03-05", "2024-03-06"}, {}},
        {"a header", header + a, {"2024-03-05"}, {}},
        {"a header after a byte-order mark", "\xEF\xBB\xBF" + header + a, {"2024-03-05"}, {}},
        {"a byte-order mark and no header",
         "\xEF\xBB\xBF" + a + b,
         {"2024-03-05", "2024-03-06"},
         {}},
        {"CR line ends", chop(a) + "\r" + chop(b) + "\r", {"2024-03-05", "2024-03-06"}, {}},
        {"CRLF line ends", chop(a) + "\r\n" + chop(b) + "\r\n", {"2024-03-05", "2024-03-06"}, {}},
        {"mixed line ends, none at the end",
         chop(a) + "\r" + chop(b) + "\n" + chop(line("2024-03-07").toUtf8()),
         {"2024-03-05", "2024-03-06", "2024-03-07"},
         {}},
        {"a malformed first line is reported, not taken for a header",
         line("2024-02-30").toUtf8() + a,
         {"2024-03-05"},
         {{1, "ngày không hợp lệ \"2024-02-30\""}}},
        {"a first line with a day's shape is a day, however broken",
         line("x2026-09-01").toUtf8() + a,
         {"2024-03-05"},
         {{1, "ngày không hợp lệ \"x2026-09-01\""}}},
        {"a first line with a date-like field but not 27 prizes is a header",
         "Ngay 2024-03-05,GDB\n" + a,
         {"2024-03-05"},
         {}},
        {"a date given twice with different prizes",
         header + a + b + line("2024-03-05", "967").toUtf8(),
         {"2024-03-05", "2024-03-06"},
         {{4, "ngày 2024-03-05 xuất hiện hai lần, ở dòng 2 và dòng 4"}}},
        {"a date given twice with the same prizes",
         a + a,
         {"2024-03-05"},
         {{2, "ngày 2024-03-05 xuất hiện hai lần, ở dòng 1 và dòng 2"}}},
        {"the latest published day is the last an archive may hold",
         line("2024-03-20").toUtf8() + line("2024-03-21").toUtf8() + line("2099-01-01").toUtf8(),
         {"2024-03-20"},
         {{2, "ngày 2024-03-21 sau 2024-03-20, ngày cuối cùng có thể đã có kết quả"},
          {3, "ngày 2099-01-01 sau 2024-03-20, ngày cuối cùng có thể đã có kết quả"}}},
        {"1 January 2005 is the first",
         line("2004-12-31").toUtf8() + line("2005-01-01").toUtf8(),
         {"2005-01-01"},
         {{1, "ngày 2004-12-31 trước 2005-01-01, ngày sớm nhất một file lưu trữ được chứa"}}},
        {"control characters are shown escaped, never cut",
         a + line("2024-03-06", QStringLiteral("9") + QChar(0) + QStringLiteral("6")).toUtf8() +
             line(QStringLiteral("2024-03-07\x1b[2J")).toUtf8(),
         {"2024-03-05"},
         {{2, "giải GDB \"9\\x006\" không phải là số"},
          {3, "ngày không hợp lệ \"2024-03-07\\x1b[2J\""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = ArchiveReader::readBytes(c.bytes, "archive.csv", kImportDay);
        QStringList days;
        for (const TKQXSRecord& r : result.records)
            days.append(r.Ngay);
        EXPECT_EQ(days, c.days);
        // An ASSERT, since the loop below indexes the errors by the expected count.
        ASSERT_EQ(result.errors.size(), c.errors.size());
        for (size_t i = 0; i < c.errors.size(); ++i) {
            EXPECT_EQ(result.errors[i].line, c.errors[i].line);
            // The whole reason is compared, so a change of wording in the reader has to be made
            // here too.
            EXPECT_EQ(result.errors[i].reason, QString::fromUtf8(c.errors[i].reason));
        }
    }
}

TEST(ArchiveReader, RefusesTextThatIsNotUtf8) {
    const QString text = QString::fromUtf8(kHeader) + line("2024-03-05");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString why;
    };
    // Byte positions count from 0: after "ng" the Latin-1 byte is byte 2, and the lone 0xC3 added
    // at the end has the position equal to the length of the text before it. UTF-16 without a mark
    // is recognised by its NUL bytes, since the mostly ASCII text has one in every pair.
    const Case cases[] = {
        {"UTF-16 with a byte-order mark", "\xFF\xFE" + Utf16Le(text),
         "nó mở đầu bằng dấu thứ tự byte (BOM) của UTF-16"},
        {"UTF-16 without one", Utf16Le(text),
         "cứ hai byte lại có một byte NUL, như văn bản UTF-16"},
        {"Latin-1", "ng\xE0y," + text.toUtf8(), "byte 2 không thuộc ký tự UTF-8 nào"},
        {"a cut UTF-8 character", text.toUtf8() + "\xC3",
         QStringLiteral("byte %1 không thuộc ký tự UTF-8 nào").arg(text.toUtf8().size())},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RefusalOf(c.bytes), QStringLiteral("archive.csv không phải văn bản UTF-8 (%1); "
                                                     "hãy lưu lại dưới dạng UTF-8 rồi thử lại")
                                          .arg(c.why))
            << c.name;
}

// A file that gives no day is no archive, whatever else it holds: importing
// it would say "Đã ghi 0 ngày" and succeed.
TEST(ArchiveReader, RefusesAnArchiveWithoutADay) {
    // The message quotes at most 60 characters of the line and then an ellipsis, and the header is
    // longer than that.
    const QString shownHeader = QString::fromUtf8(kHeader).left(60) + QChar(0x2026);
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // A file whose only line is no day gets that line quoted, header or not. Blank lines and a
    // byte-order mark count as nothing, so such a file is called empty.
    const Case cases[] = {
        {"one garbage line", "hello",
         "archive.csv không có ngày nào: dòng duy nhất \"hello\" không phải một ngày kèm 27 giải"},
        {"a header alone", kHeader,
         "archive.csv không có ngày nào: dòng duy nhất \"" + shownHeader +
             "\" không phải một ngày kèm 27 giải"},
        {"nothing", "", "archive.csv không có ngày nào: nó trống"},
        {"blank lines after a byte-order mark", "\xEF\xBB\xBF\n \r\n\t\n",
         "archive.csv không có ngày nào: nó trống"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RefusalOf(c.bytes), c.message) << c.name;
}

// An archive of nothing but bad lines is read only until it is certain to be
// refused: the first kMaxErrors and one more.
TEST(ArchiveReader, StopsAtTheErrorAfterTheTwentieth) {
    struct Case {
        int badLines;
        size_t errors;
        bool more;
    };
    // Both sides of the limit: 20 bad lines are all listed with nothing more to say, while the
    // 21st is not listed but sets moreErrors. 5000 bad lines must give the same result as 21.
    for (const Case c :
         {Case{19, 19, false}, Case{20, 20, false}, Case{21, 20, true}, Case{5000, 20, true}}) {
        QByteArray text = kHeader;
        // Two cells are too few for a day. The real header comes first, so the first of these
        // lines cannot be taken for one.
        for (int i = 0; i < c.badLines; ++i)
            text += "1,\n";
        text += line("2024-03-05").toUtf8();
        const auto result = ArchiveReader::readBytes(text, "archive.csv", kImportDay);
        ASSERT_EQ(result.errors.size(), c.errors) << c.badLines;
        EXPECT_EQ(result.moreErrors, c.more) << c.badLines;
        for (size_t i = 0; i < result.errors.size(); ++i)
            EXPECT_EQ(result.errors[i].line, static_cast<int>(i) + 2); // after the header
        // The good day stands last. It is read while the errors stay within the limit; past it, no
        // records are returned at all.
        EXPECT_EQ(result.records.size(), c.more ? 0u : 1u) << c.badLines;
    }
}

// A field from the file is cut after 60 characters (its escapes counted as
// they are shown), so that no reason outgrows kMaxReasonChars.
TEST(ArchiveReader, ReasonsCutLongFields) {
    // Starts with a valid date, so cutting the field before checking it could make a bad date pass
    // for a good one.
    const QString longDate = "2024-03-05" + QString(1000, u'x');
    const QString longLine = line("2024-03-05", QString(100000, u'9'));
    const QString cut = QString(QChar(0x2026));
    struct Case {
        const char* name;
        QString line;
        QString reason;
    };
    // At exactly 60 characters there is no ellipsis. A control character takes four characters as
    // its escape, so 15 of them fill the 60. The last case measures the line without its LF, hence
    // the size less 1, and is refused for its length before any single field is blamed.
    const Case cases[] = {
        {"a long date", line(longDate), "ngày không hợp lệ \"" + longDate.left(60) + cut + "\""},
        {"a long text for a prize", line("2024-03-05", QString(1000, u'a')),
         "giải GDB \"" + QString(60, u'a') + cut + "\" không phải là số"},
        {"a long number for a prize", line("2024-03-05", QString(1000, u'9')),
         "giải GDB \"" + QString(60, u'9') + cut + "\" có hơn 5 chữ số"},
        {"a field of 60 characters is shown whole", line("2024-03-05", QString(60, u'a')),
         "giải GDB \"" + QString(60, u'a') + "\" không phải là số"},
        {"control characters count as their escapes", line("2024-03-05", QString(100, QChar(1))),
         "giải GDB \"" + QString("\\x01").repeated(15) + cut + "\" không phải là số"},
        {"a line longer than any day's is refused whole", longLine,
         QStringLiteral("dòng dài %1 byte, dài hơn hẳn dòng của một ngày: \"%2\"")
             .arg(longLine.size() - 1)
             .arg(longLine.left(60) + cut)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bad line comes first and without a header, so its number is 1; the good day after it
        // shows that the reader finds the next line again, even behind 100000 digits.
        const auto result =
            ArchiveReader::readBytes((c.line + line("2024-03-06")).toUtf8(), "a.csv", kImportDay);
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_EQ(result.errors[0].line, 1);
        EXPECT_EQ(result.errors[0].reason, c.reason);
        EXPECT_LE(result.errors[0].reason.size(), ArchiveReader::kMaxReasonChars);
        ASSERT_EQ(result.records.size(), 1u); // the next line is read as ever
        EXPECT_EQ(result.records[0].Ngay, "2024-03-06");
    }
}

// The day's draw is published at 18:45: until then today is as much a future
// day as tomorrow.
TEST(ArchiveReader, RefusesTodayBeforeItsDrawIsPublished) {
    const QDate today(2024, 3, 20);
    const QByteArray text = (line("2024-03-19") + line("2024-03-20")).toUtf8();
    // At 18:44 the latest published day is still 19 March, so the row for the 20th is refused. At
    // 18:45 exactly it counts as published, and the same bytes are read without an error.
    const auto before = ArchiveReader::readBytes(
        text, "archive.csv", LatestPublishedDay(QDateTime(today, QTime(18, 44))));
    ASSERT_EQ(before.errors.size(), 1u);
    EXPECT_EQ(before.errors[0].line, 2);
    EXPECT_EQ(before.errors[0].reason,
              "ngày 2024-03-20 sau 2024-03-19, ngày cuối cùng có thể đã có kết quả");
    const auto after = ArchiveReader::readBytes(
        text, "archive.csv", LatestPublishedDay(QDateTime(today, QTime(18, 45))));
    EXPECT_TRUE(after.errors.empty());
    EXPECT_EQ(after.records.size(), 2u);
}

TEST(ImportTool, RefusesAGarbageLineAsNoArchive) {
    QTemporaryDir dir;
    // Only a path: no database is there yet, which lets the last check show that a refused archive
    // does not even create one.
    const QString db = dir.filePath("KQXS.db");
    const ToolRun run = runImport("this is not an archive\n", db);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith("kqxs-import: "));
    // The start and the end are checked separately because the archive's temporary path, different
    // on each run, stands between them.
    EXPECT_TRUE(
        run.err.endsWith("không có ngày nào: dòng duy nhất \"this is not an archive\" không "
                         "phải một ngày kèm 27 giải\n"))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_FALSE(QFile::exists(db));
}

TEST(ImportTool, SaysWhichDaysAreNewReplacedOrUnchanged) {
    TestDatabase file;
    // Built by the reader from the same row that is imported later, so the stored prizes equal the
    // archive's and the day counts as unchanged.
    TKQXSRecord same = ArchiveReader::readText(line("2024-03-06")).records.at(0);
    file.write({MakeDay("2024-03-05", {7}), same});
    // Row 1 is 2024-03-06, the later of the two stored days. Its ID is kept because deleting and
    // inserting the row again would normally give it a new one, even with equal prizes.
    const int sameId = load(file.path()).at(1).ID;
    const ToolRun run =
        runImport(QString(kHeader) + line("2024-03-05") + line("2024-03-06") + line("2024-03-07"),
                  file.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The 2 days written are the new one and the replaced one. The unchanged day is counted apart,
    // yet the range covers all three days of the archive.
    EXPECT_EQ(run.out, "Đã ghi 2 ngày, từ 2024-03-05 đến 2024-03-07: 1 ngày mới, 1 ngày thay bằng "
                       "giải khác, 1 ngày không đổi\n");
    const auto rows = load(file.path());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].ID, sameId); // an unchanged day is not rewritten
}

TEST(ImportTool, RefusesADamagedFileBeforeWritingAnything) {
    TestDatabase file;
    std::vector<TKQXSRecord> days;
    // 400 days make the table span several pages, so that there is a page in the middle to damage;
    // the size check below guards this.
    for (int d = 0; d < 400; ++d)
        days.push_back(MakeDay(FormatNgayText(DayNumberFromDate(QDate(2010, 1, 1)) + d)));
    file.write(days);
    QFile db(file.path());
    ASSERT_TRUE(db.open(QIODevice::ReadWrite));
    ASSERT_GT(db.size(), 4 * 4096);
    // With SQLite's usual 4096-byte pages this is offset 12488, 200 bytes into the fourth page.
    // The 600 bytes end well before the page does, and the file header on the first page stays
    // intact, so the file still opens as a database.
    db.seek(3 * 4096 + 200); // inside a page of the table
    db.write(QByteArray(600, '\x5a'));
    db.close();
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    // Taken after the damage and before the run: comparing with these bytes at the end shows that
    // the tool left the file exactly as it found it.
    const QByteArray damaged = db.readAll();
    db.close();
    const ToolRun run = runImport(QString(kHeader) + line("2024-03-05"), file.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith(
        "kqxs-import: " + file.path() +
        " không qua được kiểm tra nhanh (quick_check) của SQLite, không ghi gì: "))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    EXPECT_EQ(db.readAll(), damaged);
}

TEST(ImportTool, EncodingMessages) {
    TestDatabase file;
    QTemporaryDir dir;
    const QString archive = dir.filePath("archive.csv");
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The archive is written by hand here because runImport encodes its text as UTF-8, which would
    // undo the very encoding under test.
    f.write("\xFF\xFE" + Utf16Le(QString::fromUtf8(kHeader) + line("2024-03-05")));
    f.close();
    QProcess p;
    p.start(QStringLiteral(KQXS_IMPORT_TOOL), {archive, "--db", file.path()});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("không phải văn bản UTF-8"));
    // The database existed before the run and still has no rows, so the refusal came before any
    // write.
    EXPECT_TRUE(load(file.path()).empty());
}

// A results file copied without the unique rule on Ngay: importing a stored
// day replaces it, and a file that already holds a day twice is refused by
// both tools, untouched.
TEST(ImportTool, KeepsOneRowPerDayInACopiedTable) {
    TestDatabase file;
    file.write({MakeDay("2024-03-05", {7}), MakeDay("2024-03-06", {7})});
    // Without the rule, SQLite reports no conflict when a day is inserted a second time, so
    // replacing a day cannot lean on the constraint. A plain insert would leave 3 rows instead of
    // the 2 expected below.
    file.copyWithoutUniqueRule();
    const ToolRun run = runImport(line("2024-03-05"), file.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("1 ngày thay bằng giải khác")) << run.out.toStdString();
    EXPECT_EQ(load(file.path()).size(), 2u);

    TestDatabase twice;
    twice.write({MakeDay("2024-03-05", {7}), MakeDay("2024-03-06", {7})});
    twice.copyWithoutUniqueRule();
    twice.storeAgain("2024-03-06");
    QFile db(twice.path());
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    // Both tools run before this is compared, so a change made by either would show.
    const QByteArray before = db.readAll();
    db.close();
    const QString refusal =
        "KQXS.db có 2 dòng cho ngày 2024-03-06: hãy giữ lại một dòng rồi thử lại";
    // The imported day is 2024-03-05 while the doubled one is 2024-03-06: the file is refused for
    // any doubled day, not just for one the archive touches.
    EXPECT_EQ(runImport(line("2024-03-05"), twice.path()).err, "kqxs-import: " + refusal + "\n");
    QProcess info;
    info.start(QStringLiteral(KQXS_INFO_TOOL), {"--db", twice.path()});
    ASSERT_TRUE(info.waitForFinished(60000));
    // The info tool has its own exit code, 3, for this refusal, and its message is looked for
    // within the output instead of being compared as a whole.
    EXPECT_EQ(info.exitCode(), 3);
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardError()).contains(refusal));
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    EXPECT_EQ(db.readAll(), before);
}

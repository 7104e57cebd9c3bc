/*
 * Runs kqxs-thongke as a child process on a fixed database of twelve days and checks its rows,
 * messages and exit status. SetUp writes the days, run starts the program in a chosen locale, and
 * expectedCsv computes the same rows with the engine in the test process, so that csv output can
 * be compared line by line. Tests that interrupt the program or redirect its output start QProcess
 * themselves. The expected statuses are 0 for success, 1 for unwritable output, 2 for refused
 * input, 3 for a missing file, 4 for an interrupt and 5 for too few days.
 */
#include "core/DrawStore.h"
#include "core/KQXSDatabase.h"
#include "core/NgayText.h"
#include "engine/StatisticRun.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <signal.h>

namespace {

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
    // Kept beside the decoded text because CsvLines checks the byte-order mark in the raw bytes.
    QByteArray bytes; // stdout as written
};

// Twelve days from 2024-01-01; the fifth has an empty prize and is not usable.
class ThongkeCli : public testing::Test {
protected:
    void SetUp() override {
        // Without a temporary folder there is no place for the database, so the test ends here
        // instead of failing later in a confusing way.
        ASSERT_TRUE(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("KQXS.db"));
        KQXSDatabase db(m_db, KQXSDatabase::OpenMode::CreateIfMissing);
        db.open();
        std::vector<TKQXSRecord> records;
        const DayNumber first = DayNumberFromDate(QDate(2024, 1, 1));
        for (int i = 0; i < 12; ++i) {
            TKQXSRecord r;
            r.NgayDate = first + i;
            r.Ngay = FormatNgayText(r.NgayDate);
            r.Thu = GetThuLabel(r.NgayDate);
            for (int p = 0; p < kPrizeCount; ++p) {
                // A fixed formula instead of random numbers, so every run sees the same data.
                // Adding a multiple of 100 leaves the last two digits alone: day 1, prize 2 gives
                // (37 + 44 + 2) % 100 = 83, and then 83 + 500 = 583, padded with zeros on the
                // left.
                const int lo = (i * 37 + p * p * 11 + p) % 100;
                r.Prizes[p] = QStringLiteral("%1").arg(lo + 100 * (p + 3), kPrizeDigits[p], 10,
                                                       QLatin1Char('0'));
            }
            // 2024-01-05 keeps its record but loses a prize, so eleven of the twelve days are
            // usable. The window counts and date ranges in the tests below depend on this.
            if (i == 4)
                r.Prizes[9].clear();
            records.push_back(r);
        }
        db.upsertAll(records);
        // The writing connection is closed before any child process opens the same file.
        db.close();
    }

    // Puts the fixture's database in front of the test's arguments and fixes the locale through
    // both variables, LC_ALL being the one that prevails. A test may pass a second --db after it.
    CliResult run(QStringList args, const QString& locale = QStringLiteral("C.UTF-8")) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.insert(QStringLiteral("LANG"), locale);
        process.setProcessEnvironment(env);
        args.prepend(m_db);
        args.prepend(QStringLiteral("--db"));
        process.start(QStringLiteral(KQXS_THONGKE_PATH), args);
        EXPECT_TRUE(process.waitForFinished(60000));
        const QByteArray out = process.readAllStandardOutput();
        return {process.exitCode(), QString::fromUtf8(out),
                QString::fromUtf8(process.readAllStandardError()), out};
    }

    // The rows the engine gives for the same inputs, as CSV lines.
    QStringList expectedCsv(int k, int days, int sortIndex, int orderIndex, int count) {
        RecordingMessageSink messages;
        DrawStore store(messages, m_db);
        store.ConnectDatabase();
        store.LoadKQXSData();
        EXPECT_TRUE(store.PrepareValidData(DayNumberFromDate(QDate(2024, 1, 13)), days));
        RunSettings settings;
        settings.k = k;
        // Only sort 2 is told apart; any other index is treated as 0, the total of appearances. A
        // test that compares another sort needs its slot added here.
        settings.sortSlot = sortIndex == 2 ? ResultSlot::TyLeVeDeu : ResultSlot::TongSoNhay;
        // Order 1 is ascending and order 0 descending, which the engine takes as a sign.
        settings.sortDirection = orderIndex == 1 ? 1 : -1;
        StatisticRun statistics(store.FLookupTable(), settings);
        statistics.start();
        // collect() is called only after the run has ended, otherwise the rows could come from a
        // part of the sets.
        statistics.wait();
        QStringList lines;
        for (const ResultRow& r :
             statistics.collect(settings.sortSlot, settings.sortDirection, count)) {
            lines << QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12")
                         .arg(r.STT)
                         .arg(QString(r.BoLo).replace(u',', u'-'))
                         .arg(r.Win)
                         .arg(r.Miss)
                         .arg(r.TyLeWin)
                         .arg(r.TongSoNhay)
                         .arg(r.TyLeVeDeu)
                         .arg(r.MaxThong)
                         .arg(r.DangThong)
                         .arg(r.MaxGan)
                         .arg(r.DangGan)
                         .arg(r.ChomGan);
        }
        return lines;
    }

    QTemporaryDir m_dir;
    QString m_db;
};

const char kHeader[] =
    "STT,BoLo,Win,Miss,TyLeWin,TongSoNhay,TyLeVeDeu,MaxThong,DangThong,MaxGan,DangGan,ChomGan";

// The lines of the CSV the tools write (a byte-order mark, lines ended by
// CRLF), with a set that a spreadsheet would read as a date, written as the
// formula "=""01-02""", read back as the set.
QStringList CsvLines(const QByteArray& out) {
    // The three bytes are the UTF-8 byte-order mark. They are checked on the raw output and then
    // cut off, so the first line can equal the header exactly.
    EXPECT_TRUE(out.startsWith("\xEF\xBB\xBF")) << out.left(20).toStdString();
    EXPECT_TRUE(out.endsWith("\r\n"));
    QStringList lines =
        QString::fromUtf8(out.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Unlike a pattern for a single cell, this one isn't anchored, as it has to find the guarded
    // set inside a whole line. Only digits and hyphens are accepted between the quotes.
    static const QRegularExpression guarded(QStringLiteral("\"=\"\"([0-9-]+)\"\"\""));
    for (QString& line : lines)
        line.replace(guarded, QStringLiteral("\\1"));
    return lines;
}

} // namespace

TEST_F(ThongkeCli, CsvRowsAreTheEngineRows) {
    // Two pairs of sort and order: total appearances descending, and the column of sort 2
    // ascending.
    for (const auto& [sort, order] : {std::pair{0, 0}, std::pair{2, 1}}) {
        const CliResult r =
            run({"--date", "2024-01-13", "--days", "10", "--k", "2", "--results", "7", "--sort",
                 QString::number(sort), "--order", QString::number(order), "--format", "csv"},
                QStringLiteral("de_DE.UTF-8"));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        QStringList lines = CsvLines(r.bytes);
        // The header and the seven rows asked for.
        ASSERT_EQ(lines.size(), 8);
        EXPECT_EQ(lines.takeFirst(), kHeader);
        // "." whatever the locale; the set's lô joined by "-".
        EXPECT_EQ(lines, expectedCsv(2, 10, sort, order, 7));
    }
}

// Skipping subtrees is meant to save time only. Both walks must print identical text, including
// which sets are kept and in what order where rows tie at the cut-off.
TEST_F(ThongkeCli, FullWalkPrintsTheSameRows) {
    // k = 5: large enough for the default walk to skip subtrees.
    const QStringList args = {"--date",    "2024-01-13", "--days", "10", "--k",      "5",
                              "--results", "50",         "--sort", "4",  "--format", "csv"};
    const CliResult skipping = run(args);
    const CliResult full = run(QStringList(args) << "--full-walk");
    ASSERT_EQ(skipping.exitCode, 0);
    ASSERT_EQ(full.exitCode, 0);
    EXPECT_EQ(skipping.out, full.out);
    // One header and 50 rows. Without this count, two outputs that were both cut short could still
    // be equal.
    EXPECT_EQ(skipping.out.count(u'\n'), 51);
}

TEST_F(ThongkeCli, TableIsAlignedAndUsesTheLocaleSeparator) {
    const CliResult r = run({"--date", "2024-01-13", "--days", "10", "--k", "1", "--results", "4"},
                            QStringLiteral("de_DE.UTF-8"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    // A header and four rows, with nothing else on stdout.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("STT")));
    for (const QString& line : lines)
        EXPECT_EQ(line.size(), lines[0].size()) << line.toStdString();
    EXPECT_TRUE(lines[1].contains(u'%'));
    // The decimal comma of de_DE. The csv test above uses the same locale and must not show it.
    EXPECT_TRUE(lines[1].contains(u',')) << lines[1].toStdString();
}

// Each bad argument must give status 2, a message that begins with the program's name and states
// the problem, and nothing on stdout. Values out of range, values that aren't numbers, an empty
// value, a missing value, unknown options and a surplus word are covered. Note that --days -3 must
// be read as a negative value, not as another option.
TEST_F(ThongkeCli, RefusedInputsExitWithTwo) {
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"--k", "0"}, "Số lô trên 1 bộ phải từ 1 đến 10!"},
        {{"--k", "11"}, "Số lô trên 1 bộ phải từ 1 đến 10! (--k \"11\")"},
        {{"--k", "abc"}, "Vui lòng kiểm tra lại các thông số nhập vào!"},
        {{"--k", ""}, "Vui lòng nhập số lô trên 1 bộ!"},
        {{"--threshold", "1.5"}, "Vui lòng kiểm tra lại các thông số nhập vào!"},
        {{"--results", "x"}, "Vui lòng kiểm tra lại các thông số nhập vào!"},
        {{"--days", "0"}, "Số ngày thống kê phải lớn hơn 0!"},
        {{"--days", "-3"}, "Số ngày thống kê phải lớn hơn 0!"},
        {{"--sort", "5"}, "Vui lòng chọn kiểu thống kê!"},
        {{"--order", "2"}, "Vui lòng chọn kiểu sắp xếp!"},
        {{"--bogus"}, "\"bogus\""},
        {{"--sort", "winner"}, "--sort cần một số nguyên, không phải \"winner\""},
        {{"--days"}, "--days"},
        {{"--date", "2024-02-30"}, "2024-02-30"},
        {{"--format", "xml"}, "xml"},
        {{"--decimal-comma"}, "--decimal-comma"},
        {{"surplus"}, "surplus"},
    };
    for (const auto& c : cases) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("kqxs-thongke: ")));
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST_F(ThongkeCli, TooFewUsableDaysExitWithFive) {
    // Eleven usable days before 2024-01-13: the fifth day lacks a prize.
    const CliResult r = run({"--date", "2024-01-13", "--days", "12"});
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("Chỉ tìm được 11 ngày dữ liệu hợp lệ, yêu cầu 12 ngày!")))
        << r.err.toStdString();
    // The other side of the limit: eleven days asked for and eleven available is enough.
    EXPECT_EQ(run({"--date", "2024-01-13", "--days", "11", "--k", "1"}).exitCode, 0);
}

// Not a shortage of days: its own status, and the path that was tried.
TEST_F(ThongkeCli, AMissingResultsFileExitsWithThree) {
    const QString absent = m_dir.filePath(QStringLiteral("nowhere/KQXS.db"));
    // run() has already put the fixture's --db in front, so this also shows that the later of two
    // --db options is used.
    const CliResult r = run({"--db", absent, "--days", "5"});
    EXPECT_EQ(r.exitCode, 3);
    // The whole of stderr is compared, so an extra line of any kind would fail the test.
    EXPECT_EQ(r.err, QStringLiteral("kqxs-thongke: không tìm thấy file %1\n").arg(absent));
    EXPECT_TRUE(r.out.isEmpty());
}

TEST_F(ThongkeCli, HelpAndAHugeWorkerCount) {
    const CliResult help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Cách dùng: kqxs-thongke")) << help.out.toStdString();
    // Capped at 64 threads: a million asked for still runs.
    const CliResult r = run({"--date", "2024-01-13", "--days", "5", "--k", "1", "--workers",
                             "1000000", "--format", "csv"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // With k = 1 there are 100 sets, 00 to 99, and the header makes 101 lines. The default number
    // of results therefore has to be at least 100.
    EXPECT_EQ(CsvLines(r.bytes).size(), 101);
}

// Asking for zero rows is valid: status 0 and a csv with only its header, while the notice goes to
// stderr so that stdout can still be parsed.
TEST_F(ThongkeCli, NoRowsAskedGivesTheEmptyMessage) {
    const CliResult r = run(
        {"--date", "2024-01-13", "--days", "5", "--k", "1", "--results", "0", "--format", "csv"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(CsvLines(r.bytes), QStringList{kHeader});
    EXPECT_TRUE(r.err.contains(QStringLiteral("Không tìm thấy kết quả nào phù hợp")));
}

TEST_F(ThongkeCli, InterruptPrintsTheRowsGatheredSoFar) {
    // The full walk of k = 6 on one worker lasts seconds; skipping would end it
    // before the interrupt.
    QProcess process;
    // Started directly, as run() would wait for the end before the signal could be sent.
    process.start(QStringLiteral(KQXS_THONGKE_PATH),
                  {"--db", m_db, "--date", "2024-01-13", "--days", "10", "--k", "6", "--workers",
                   "1", "--results", "3", "--format", "csv", "--full-walk"});
    ASSERT_TRUE(process.waitForStarted());
    // Has to be long enough for the program to handle the signal and gather at least three sets,
    // and shorter than the full walk over the 1,192,052,400 sets of six out of 100.
    QThread::msleep(400);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(60000));
    // NormalExit shows that the program caught the signal and ended by itself; being killed by it
    // would count as a crash.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 4);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("Đã dừng"))) << err.toStdString();
    const QStringList lines = CsvLines(process.readAllStandardOutput());
    // A header and all three rows, although the walk was cut short.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1,")));
}

// The random histories must depend on the seed alone. Dividing the work among one or three threads
// must give the same shares, and the second run also uses another locale to show that the csv
// ignores it.
TEST_F(ThongkeCli, ChanceAddsAShareColumnThatNoWorkerCountChanges) {
    const QStringList args = {"--date",    "2024-01-13", "--days",   "10",  "--k",      "2",
                              "--results", "7",          "--format", "csv", "--chance", "30"};
    const CliResult one = run(QStringList(args) << "--workers"
                                                << "1");
    const CliResult three = run(QStringList(args) << "--workers"
                                                  << "3",
                                "de_DE.UTF-8");
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    ASSERT_EQ(three.exitCode, 0) << three.err.toStdString();
    // Neither run passes --seed, so this also requires the default seed to be the same each time.
    EXPECT_EQ(one.out, three.out);
    QStringList lines = CsvLines(one.bytes);
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines.takeFirst(), QString::fromLatin1(kHeader) + QStringLiteral(",NgauNhien"));
    // The run's rows as without chance, each with a share of 30 histories.
    const QStringList rows = expectedCsv(2, 10, 0, 0, 7);
    const QRegularExpression share(QStringLiteral("^,\\d{1,3}\\.\\d\\d%$"));
    // The start of each line must be the plain row. What is left after it has to be one more
    // field, a share such as ",23.33%" with two decimals and a point.
    for (int i = 0; i < lines.size(); ++i) {
        ASSERT_TRUE(lines[i].startsWith(rows[i])) << lines[i].toStdString();
        EXPECT_TRUE(share.match(lines[i].mid(rows[i].size())).hasMatch()) << lines[i].toStdString();
    }
    // Another seed draws other histories.
    const CliResult seeded = run(QStringList(args) << "--seed"
                                                   << "7");
    ASSERT_EQ(seeded.exitCode, 0);
    EXPECT_NE(seeded.out, one.out);
}

TEST_F(ThongkeCli, ChanceTableEndsWithTheSentenceForRowOne) {
    const CliResult r = run(
        {"--date", "2024-01-13", "--days", "10", "--k", "1", "--results", "4", "--chance", "40"},
        QStringLiteral("de_DE.UTF-8"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    // A header, four rows and the closing sentence; the blank lines have been dropped by the
    // split.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("NgauNhien")));
    EXPECT_TRUE(lines[1].endsWith(u'%'));
    const QRegularExpression sentence(
        QStringLiteral("^Bộ đứng đầu: \\d{1,3},\\d\\d % lịch sử ngẫu nhiên \\(M = 40\\) có bộ tốt "
                       "bằng hoặc hơn — (không khác|hiếm khi) ngẫu nhiên\\.$"));
    EXPECT_TRUE(sentence.match(lines[5]).hasMatch()) << lines[5].toStdString();
    // Row 1's share in the table is the sentence's.
    const QString rowShare = lines[1].split(u' ', Qt::SkipEmptyParts).last();
    EXPECT_TRUE(
        lines[5].contains(QString(rowShare).replace(QStringLiteral("%"), QStringLiteral(" %"))))
        << rowShare.toStdString();
}

TEST_F(ThongkeCli, RefusedChanceOptionsExitWithTwo) {
    // 0 and 100001 lie just outside the limits; 100000 is accepted, as the next test uses it. A
    // negative seed is refused even beside a valid --chance.
    for (const QStringList& bad :
         {QStringList{"--chance", "0"}, QStringList{"--chance", "100001"},
          QStringList{"--chance", "x"}, QStringList{"--chance", "5", "--seed", "-1"}}) {
        const CliResult r = run(QStringList{"--date", "2024-01-13", "--days", "10"} + bad);
        EXPECT_EQ(r.exitCode, 2) << bad.join(u' ').toStdString();
    }
}

TEST_F(ThongkeCli, InterruptDuringChancePrintsTheSharesOfTheHistoriesDone) {
    // A hundred thousand histories of k = 3 on one worker last minutes.
    QProcess process;
    // The locale isn't set here, so the child uses that of the machine. The pattern for the
    // message therefore accepts a comma or a point between thousands.
    process.start(QStringLiteral(KQXS_THONGKE_PATH),
                  {"--db", m_db, "--date", "2024-01-13", "--days", "10", "--k", "3", "--workers",
                   "1", "--results", "3", "--format", "csv", "--chance", "100000"});
    ASSERT_TRUE(process.waitForStarted());
    // Longer than in the other interrupt test: the ten-day statistic itself must be over and the
    // random histories begun, or the message about histories wouldn't appear.
    QThread::msleep(600);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 4);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    const QRegularExpression stopped(
        QStringLiteral("Đã dừng: ([\\d,.]+)/100[,.]000 lịch sử ngẫu nhiên đã xét"));
    const QRegularExpressionMatch match = stopped.match(err);
    ASSERT_TRUE(match.hasMatch()) << err.toStdString();
    // The separators are removed before the conversion: "1.234" and "1,234" both become 1234.
    const int done = match.captured(1).remove(u',').remove(u'.').toInt();
    EXPECT_LT(done, 100000);
    const QStringList lines = CsvLines(process.readAllStandardOutput());
    // The rows come from the finished statistic, so all three are there whatever the number of
    // histories done.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(",NgauNhien")));
    // Shares of the histories done; none when none was done.
    EXPECT_EQ(lines[1].endsWith(u'%'), done > 0) << lines[1].toStdString();
}

// The days a run used, on stderr, and a warning when the stored days end more
// than two days before the chosen day (here they end on 2024-01-12).
TEST_F(ThongkeCli, SaysWhichDaysItUsedAndWhenTheyAreOld) {
    // The newest stored day is 2024-01-12. A date two days later, 2024-01-14, gives no warning,
    // and 2024-01-16, four days later, does. Ten days span 02/01 to 12/01, which is eleven
    // calendar days, because 05/01 isn't usable; in the last case six days span seven for the same
    // reason.
    const struct {
        const char* date;
        const char* used;
        const char* warning; // empty: none
    } cases[] = {
        {"2024-01-13", "Dùng 10 ngày: 02/01/2024 – 12/01/2024", ""},
        {"2024-01-14", "Dùng 10 ngày: 02/01/2024 – 12/01/2024", ""},
        {"2024-01-16", "Dùng 10 ngày: 02/01/2024 – 12/01/2024",
         "Cảnh báo: dữ liệu chỉ đến 12/01/2024 (4 ngày trước ngày thống kê); chạy kqxs-update để "
         "cập nhật."},
        {"2030-01-01", "Dùng 10 ngày: 02/01/2024 – 12/01/2024",
         "Cảnh báo: dữ liệu chỉ đến 12/01/2024 (2181 ngày trước ngày thống kê); chạy "
         "kqxs-update để cập nhật."},
        {"2024-01-08", "Dùng 6 ngày: 01/01/2024 – 07/01/2024", ""},
    };
    for (const auto& c : cases) {
        // The number of days is taken from the expected sentence, as its second word, so the table
        // needn't state it twice.
        const int days = QString::fromUtf8(c.used).section(u' ', 1, 1).toInt();
        const CliResult r =
            run({"--date", c.date, "--days", QString::number(days), "--k", "1", "--results", "1"});
        ASSERT_EQ(r.exitCode, 0) << c.date << r.err.toStdString();
        const QString warning = QString::fromUtf8(c.warning);
        // The warning, if any, comes before the line on the days used. The whole of stderr must
        // equal the two, so nothing else may be printed there.
        const QString expected =
            (warning.isEmpty() ? QString() : warning + u'\n') + QString::fromUtf8(c.used) + u'\n';
        EXPECT_EQ(r.err, expected) << c.date;
    }
}

// Output that cannot be written (a full disk) is a failure, not a success.
TEST_F(ThongkeCli, AnUnwritableOutputExitsWithOne) {
    QProcess process;
    // On Linux, every write to /dev/full fails as if no space were left. With buffered output the
    // error may show only at the final flush, so the program has to notice it there too.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(KQXS_THONGKE_PATH),
                  {"--db", m_db, "--date", "2024-01-13", "--days", "10", "--k", "1"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError())
                    .contains(QStringLiteral("kqxs-thongke: không ghi được kết quả")));
}

/*
 * Runs the backtest program as a child process on temporary databases and checks its exit status,
 * its csv or table output and its summary. The fixture supplies the database, to be filled with
 * generated days or the tail of the shipped history; ParseCsv then turns stdout into day lines and
 * the Vietnamese summary on stderr into named figures. Expected values come from separate
 * kqxs-thongke runs, from counts worked out by hand, or from the engine run inside the test
 * process. The last test starts no program: it compares two ways of building a window's lookup
 * table.
 */
#include "application/KiemDinhText.h"
#include "core/ArchiveReader.h"
#include "core/DrawStore.h"
#include "core/KQXSRecord.h"
#include "engine/Backtest.h"
#include "engine/DrawHistory.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <signal.h>

namespace {

// ParseCsv reads only out and err, so a test that drives QProcess itself can build one of these by
// hand. The exit code starts at -1, which none of the tests expects.
struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

CliResult RunProgram(const QString& program, const QString& db, QStringList args,
                     const QString& locale = QStringLiteral("C.UTF-8")) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL takes precedence over LANG, so setting only LANG would let a value inherited from the
    // machine decide the number format.
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    process.setProcessEnvironment(env);
    // Prepended in reverse: the path first, then the option, so the child sees --db, the path, and
    // after them the test's own arguments.
    args.prepend(db);
    args.prepend(QStringLiteral("--db"));
    process.start(program, args);
    // Two minutes at most. On a timeout the expectation is recorded as failed, yet the function
    // goes on and returns whatever has been read, so later checks may fail as a consequence.
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

CliResult Kiemdinh(const QString& db, const QStringList& args,
                   const QString& locale = QStringLiteral("C.UTF-8")) {
    return RunProgram(QStringLiteral(KQXS_KIEMDINH_PATH), db, args, locale);
}

// The csv output: the day lines (without header), and the summary (on
// stderr) as the figures it states.
struct CsvOutput {
    // Lines as printed, with guarded cells still in their formula form; DayFields splits and
    // unwraps them.
    QStringList days;
    // Keyed by the short names given in ParseCsv. A figure the summary doesn't state has no entry,
    // so reading it with at() throws and fails the test.
    std::map<QString, QString> summary;
};

// A CSV cell written as a formula of its text, ="…", as that text.
QString Unguarded(QString cell) {
    // In the raw csv the quotes are doubled: the cell "=""54-34""" becomes 54-34. A cell without
    // the guard doesn't match and comes back unchanged.
    static const QRegularExpression formula(QStringLiteral("^\"=\"\"(.*)\"\"\"$"));
    return cell.replace(formula, QStringLiteral("\\1"));
}

// Splits one run into its day lines and its summary figures. The checks inside are expectations,
// not assertions, so a malformed output is reported and parsing still continues to the end.
CsvOutput ParseCsv(const CliResult& result) {
    CsvOutput parsed;
    // Every csv line must be closed by CRLF, the last one too; a cut-off final line would
    // otherwise pass unnoticed through the split below.
    EXPECT_TRUE(result.out.isEmpty() || result.out.endsWith(QStringLiteral("\r\n")));
    parsed.days = result.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // value(0) gives an empty string for an empty list, so output without even a header fails here
    // instead of reading out of bounds. The header is therefore required of stopped runs and of
    // runs without a day as well.
    EXPECT_EQ(parsed.days.value(0), QStringLiteral("Ngay,Trung,KyVong,BoTrung"));
    if (!parsed.days.isEmpty())
        parsed.days.removeFirst();
    // One pattern for each figure, matched against single lines. The capture group is the figure
    // itself: the pattern for days lacking data skips the window length with a plain \d+ and
    // captures only the count after the colon. TuNgay and DenNgay read the two ends of the same
    // line.
    const std::pair<const char*, QRegularExpression> figures[] = {
        {"SoNgay", QRegularExpression(QStringLiteral("^Số ngày đã xét: (\\d+)$"))},
        {"KhongCoKetQua", QRegularExpression(QStringLiteral("^Ngày không có kết quả: (\\d+)$"))},
        {"KetQuaThieu", QRegularExpression(QStringLiteral("^Ngày kết quả thiếu giải: (\\d+)$"))},
        {"ThieuDuLieu",
         QRegularExpression(QStringLiteral("^Ngày thiếu \\d+ ngày dữ liệu trước đó: (\\d+)$"))},
        {"ChuaXet", QRegularExpression(QStringLiteral("^Ngày chưa xét \\(đã dừng\\): (\\d+)$"))},
        {"H",
         QRegularExpression(QStringLiteral("^Số lần trúng: Các bộ được chọn trúng (\\d+) lần"))},
        {"TuNgay", QRegularExpression(QStringLiteral("^Khoảng kiểm định: (\\S+) - "))},
        {"DenNgay", QRegularExpression(QStringLiteral("^Khoảng kiểm định: \\S+ - (\\S+) "))},
    };
    // Lines that match no pattern, such as warnings, are ignored. If two lines match the same
    // pattern, the later one wins.
    for (const QString& line : result.err.split(u'\n'))
        for (const auto& [name, pattern] : figures)
            if (const QRegularExpressionMatch match = pattern.match(line); match.hasMatch())
                parsed.summary[QString::fromLatin1(name)] = match.captured(1);
    // The summary prints dates as dd/MM/yyyy, while the tests compare with stored day texts. Both
    // ends are rewritten here, so 02/02/2024 becomes 2024-02-02.
    for (const char* name : {"TuNgay", "DenNgay"})
        if (parsed.summary.count(QString::fromLatin1(name)))
            parsed.summary[QString::fromLatin1(name)] = FormatNgayText(DayNumberFromDate(
                QDate::fromString(parsed.summary[QString::fromLatin1(name)], "dd/MM/yyyy")));
    return parsed;
}

// "date,hits,expected,sets" -> its fields.
QStringList DayFields(const QString& line) {
    // Splitting at every comma works because the sets in the last field are joined by spaces and
    // their lô by hyphens. The fields are 0 the date, 1 the hits, 2 the expected hits and 3 the
    // sets that hit.
    QStringList fields = line.split(u',');
    for (QString& field : fields)
        field = Unguarded(field);
    return fields;
}

// The shipped draw history.
std::vector<TKQXSRecord> ArchiveRecords() {
    return ArchiveReader::readFile(QStringLiteral(KQXS_HISTORY)).records;
}

// Random usable days from 2024-01-01, one a day, with the given days left out
// and the given ones stored without their last prize.
std::vector<TKQXSRecord> RandomDays(int count, unsigned seed, const std::vector<int>& missing = {},
                                    const std::vector<int>& incomplete = {}) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> lo(0, 99);
    std::vector<TKQXSRecord> records;
    const DayNumber first = DayNumberFromDate(QDate(2024, 1, 1));
    for (int d = 0; d < count; ++d) {
        // Drawn before the check for missing days, so a left-out day still uses up its random
        // numbers and the other days keep the same prizes for a given seed.
        std::vector<int> drawn(kPrizeCount);
        for (int& x : drawn)
            x = lo(rng);
        // No record at all is stored for such a day, unlike an incomplete one, which is stored but
        // not usable. The program counts the two separately.
        if (std::find(missing.begin(), missing.end(), d) != missing.end())
            continue;
        TKQXSRecord r = MakeDay(FormatNgayText(first + d), drawn);
        if (std::find(incomplete.begin(), incomplete.end(), d) != incomplete.end())
            r.Prizes.back().clear();
        records.push_back(r);
    }
    return records;
}

class KiemdinhCli : public testing::Test {
protected:
    // A fresh database for each test, since the fixture object is constructed anew every time; its
    // constructor has already created the file.
    TestDatabase m_db;
};

} // namespace

// Checks the backtest against an independent route: for each of five days, kqxs-thongke is run
// with the same settings and that day as its date, and the sets it lists are scored here from the
// day's real prizes. Dates, hit counts, set texts with their order, and the total in the summary
// must all agree.
TEST_F(KiemdinhCli, HitsAreThoseOfSeparateThongkeRuns) {
    std::vector<TKQXSRecord> archive = ArchiveRecords();
    ASSERT_GE(archive.size(), 100u);
    // The newest 80 days are enough for windows of 30 before the last five.
    archive.erase(archive.begin(), archive.end() - 80);
    m_db.write(archive);
    // Indexes 75 to 79 are the last five of the 80 records kept, so even the first of them has 75
    // stored days before it.
    const QString from = archive[75].Ngay;
    const QString to = archive[79].Ngay;
    // The threshold must stay the fourth element of each setting, because it is read back below as
    // setting[3]. The second setting changes the sort and the direction too, so the comparison
    // isn't tied to the default order.
    for (const QStringList& setting :
         {QStringList{"--k", "2", "--threshold", "1", "--sort", "0"},
          QStringList{"--k", "3", "--threshold", "2", "--sort", "4", "--order", "1"}}) {
        // --top here and --results in the other program must be the same number, as both say how
        // many leading sets are taken for a day.
        const CliResult backtest =
            Kiemdinh(m_db.path(), QStringList{"--from", from, "--to", to, "--days", "30", "--top",
                                              "10", "--format", "csv"} +
                                      setting);
        ASSERT_EQ(backtest.exitCode, 0) << backtest.err.toStdString();
        const CsvOutput parsed = ParseCsv(backtest);
        ASSERT_EQ(parsed.days.size(), 5);
        int64_t totalHits = 0;
        for (int i = 0; i < 5; ++i) {
            const TKQXSRecord& day = archive[static_cast<std::size_t>(75 + i)];
            const CliResult rows = RunProgram(QStringLiteral(KQXS_THONGKE_PATH), m_db.path(),
                                              QStringList{"--date", day.Ngay, "--days", "30",
                                                          "--results", "10", "--format", "csv"} +
                                                  setting);
            ASSERT_EQ(rows.exitCode, 0) << rows.err.toStdString();
            // Each printed set's appearances counted from the day's prizes.
            std::map<int, int> drawn;
            for (const QString& prize : day.Prizes)
                ++drawn[TKQXSRecord::LoOfPrize(prize)];
            // With threshold 2, one lô drawn twice is enough, and so are two lô drawn once each:
            // appearances are summed over the set.
            const int threshold = setting[3].toInt();
            QStringList hitSets;
            const QStringList lines =
                rows.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1);
            ASSERT_EQ(lines.size(), 10);
            for (const QString& line : lines) {
                const QString set = Unguarded(line.section(u',', 1, 1));
                // A lô that wasn't drawn adds 0, since the map creates a missing entry with that
                // value. For 54-34 with 54 drawn once and 34 not at all, the sum is 1, written as
                // 54-34(1).
                int appearances = 0;
                for (const QString& lo : set.split(u'-'))
                    appearances += drawn[lo.toInt()];
                if (appearances >= threshold)
                    hitSets << QStringLiteral("%1(%2)").arg(set).arg(appearances);
            }
            const QStringList fields = DayFields(parsed.days[i]);
            EXPECT_EQ(fields[0], day.Ngay);
            EXPECT_EQ(fields[1].toInt(), hitSets.size()) << day.Ngay.toStdString();
            // The hits are collected in the order kqxs-thongke ranks its rows, so this also
            // requires the backtest to list them in rank order.
            EXPECT_EQ(fields[3], hitSets.join(u' ')) << day.Ngay.toStdString();
            totalHits += hitSets.size();
        }
        EXPECT_EQ(parsed.summary.at(QStringLiteral("H")).toLongLong(), totalHits);
        EXPECT_EQ(parsed.summary.at(QStringLiteral("SoNgay")), QStringLiteral("5"));
    }
}

TEST_F(KiemdinhCli, HandCheckedDay) {
    std::vector<TKQXSRecord> archive = ArchiveRecords();
    // The figures below hold only for this newest day of the shipped history. When later days are
    // added the test stops here, and the day has to be selected differently or checked by hand
    // again.
    ASSERT_EQ(archive.back().Ngay, QStringLiteral("2026-08-22"));
    // Keeps 40 records: the day itself and 39 before it, enough for the default window of 30.
    archive.erase(archive.begin(), archive.end() - 40);
    m_db.write(archive);
    // 2026-08-22 as published; its lô: 13 00 83 32 84 22 83 49 36 94 40 68 67
    // 65 70 52 90 07 94 16 54 49 73 26 09 06 64 (83, 94 and 49 twice).
    const QStringList prizes = {"60213", "80300", "60683", "51132", "89384", "11622", "10383",
                                "09349", "00136", "47894", "7740",  "7568",  "2767",  "8365",
                                "0570",  "5252",  "4790",  "7707",  "6494",  "9516",  "354",
                                "649",   "773",   "26",    "09",    "06",    "64"};
    for (int p = 0; p < kPrizeCount; ++p)
        ASSERT_EQ(archive.back().Prizes[p], prizes[p]);
    // kqxs-thongke --date 2026-08-22 --k 2 --results 10 lists 69,34 35,34 95,34
    // 61,34 81,34 54,34 34,17 90,34 20,34 34,33: 34 was not drawn, 54 and 90
    // were, once each, so rows 6 and 8 hit and no other.
    const CliResult r = Kiemdinh(m_db.path(), {"--from", "2026-08-22", "--to", "2026-08-22", "--k",
                                               "2", "--top", "10", "--format", "csv"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const CsvOutput parsed = ParseCsv(r);
    ASSERT_EQ(parsed.days.size(), 1);
    const QStringList fields = DayFields(parsed.days[0]);
    EXPECT_EQ(fields[1], QStringLiteral("2"));
    // The rank order again: 54-34 is row 6 and 90-34 is row 8. The number in brackets is how often
    // the set's lô appeared that day.
    EXPECT_EQ(fields[3], QStringLiteral("54-34(1) 90-34(1)"));
    // 24 lô drawn, 76 not: a random pair misses with C(76, 2) / C(100, 2) =
    // 2850 / 4950, so ten of them are expected to hit 10 * 2100 / 4950 times.
    EXPECT_EQ(fields[2], QStringLiteral("4.2424"));
}

// Each case must give status 2, name its own problem on stderr and leave stdout empty, so a script
// reading stdout never takes an error for data. The limits are tested one step outside: 0 and 501
// for --top, 11 for --k. In the first case both options are bad, and the message about --k must be
// there.
TEST_F(KiemdinhCli, RefusedInputsExitWithTwo) {
    m_db.write(RandomDays(40, 1));
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        // The run options' own checks (all of them are kqxs-thongke's).
        {{"--k", "11", "--order", "2"}, "Số lô trên 1 bộ phải từ 1 đến 10! (--k \"11\")"},
        {{"--order", "2"}, "Vui lòng chọn kiểu sắp xếp!"},
        {{"--top", "0"}, "Số bộ kiểm định mỗi ngày phải từ 1 đến 500!"},
        {{"--top", "501"}, "Số bộ kiểm định mỗi ngày phải từ 1 đến 500!"},
        {{"--top", "x"}, "--top cần một số nguyên, không phải \"x\""},
        {{"--from", "2024-02-10", "--to", "2024-02-01"},
         "Ngày bắt đầu phải không sau ngày kết thúc!"},
        {{"--from", "2024-02-30"}, "2024-02-30"},
        {{"--to"}, "--to"},
        {{"--date", "2024-02-01"}, "\"date\""},
        {{"--results", "5"}, "\"results\""},
        {{"--format", "xml"}, "xml"},
    };
    for (const auto& c : cases) {
        const CliResult r = Kiemdinh(m_db.path(), c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // Help is a success, not a refusal: status 0, with its text on stdout.
    const CliResult help = Kiemdinh(m_db.path(), {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--top")));
}

TEST_F(KiemdinhCli, SkippedDaysAreCountedAndNoDayToRunExitsWithFive) {
    // Days 0..39 from 2024-01-01, day 12 never stored, day 20 without its last
    // prize: 38 usable days.
    m_db.write(RandomDays(40, 2, {12}, {20}));
    // Days 0 to 31 hold 30 usable days once 12 and 20 are taken out, so day 32 is the first with a
    // full window.
    const CliResult some = Kiemdinh(m_db.path(), {"--from", "2024-01-01", "--to", "2024-02-09",
                                                  "--days", "30", "--k", "1", "--format", "csv"});
    ASSERT_EQ(some.exitCode, 0) << some.err.toStdString();
    const CsvOutput parsed = ParseCsv(some);
    // The 31st usable day is 2024-02-02 (day 32); eight usable days from there.
    EXPECT_EQ(parsed.days.size(), 8);
    EXPECT_TRUE(parsed.days.value(0).startsWith(QStringLiteral("2024-02-02,")));
    // The four figures account for all 40 days of the range: 8 run, 1 without a result, 1 with a
    // prize missing and 30 without enough earlier data. Each day is counted under one heading
    // only.
    EXPECT_EQ(parsed.summary.at(QStringLiteral("SoNgay")), QStringLiteral("8"));
    EXPECT_EQ(parsed.summary.at(QStringLiteral("KhongCoKetQua")), QStringLiteral("1"));
    EXPECT_EQ(parsed.summary.at(QStringLiteral("KetQuaThieu")), QStringLiteral("1"));
    EXPECT_EQ(parsed.summary.at(QStringLiteral("ThieuDuLieu")), QStringLiteral("30"));

    // No day can have 60 usable days before it when only 38 exist. That gives status 5, but the
    // csv header and the summary are still printed, which ParseCsv relies on.
    const CliResult none = Kiemdinh(m_db.path(), {"--days", "60", "--k", "1", "--format", "csv"});
    EXPECT_EQ(none.exitCode, 5);
    EXPECT_TRUE(none.err.contains(QStringLiteral("đủ 60 ngày")));
    EXPECT_EQ(ParseCsv(none).summary.at(QStringLiteral("ThieuDuLieu")), QStringLiteral("38"));
}

// The range is counted in stored days, not calendar days: gaps inside it push its start back
// instead of shortening the run.
TEST_F(KiemdinhCli, DefaultRangeIsTheLast365StoredDays) {
    // 400 calendar days, three never stored (all after day 99): of the 397
    // stored days the newest 365 begin at day 32.
    m_db.write(RandomDays(400, 3, {100, 200, 300}));
    const CliResult r = Kiemdinh(m_db.path(), {"--k", "1", "--top", "1", "--format", "csv"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const CsvOutput parsed = ParseCsv(r);
    const DayNumber first = DayNumberFromDate(QDate(2024, 1, 1));
    // 397 stored days less the newest 365 leaves 32 to skip. Days 0 to 31 are all stored, so the
    // first day kept is number 32, which also has more than the 30 earlier days its window needs.
    EXPECT_EQ(parsed.summary.at(QStringLiteral("TuNgay")), FormatNgayText(first + 32));
    EXPECT_EQ(parsed.summary.at(QStringLiteral("DenNgay")), FormatNgayText(first + 399));
    EXPECT_EQ(parsed.days.size(), 365);
    EXPECT_EQ(parsed.summary.at(QStringLiteral("KhongCoKetQua")), QStringLiteral("3"));
    // --to alone: the 365 stored days up to it (378 stored days up to day 380).
    const CliResult upTo = Kiemdinh(m_db.path(), {"--to", FormatNgayText(first + 380), "--k", "1",
                                                  "--top", "1", "--format", "csv"});
    // Days 0 to 380 are 381 calendar days, 378 of them stored; 378 - 365 = 13 are skipped, and
    // none of the first 13 is missing.
    EXPECT_EQ(ParseCsv(upTo).summary.at(QStringLiteral("TuNgay")), FormatNgayText(first + 13));
}

TEST_F(KiemdinhCli, TableUsesTheLocaleAndShowsTheSummary) {
    m_db.write(RandomDays(60, 4));
    const CliResult r =
        Kiemdinh(m_db.path(), {"--k", "2", "--top", "3"}, QStringLiteral("de_DE.UTF-8"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A blank line separates the table from the summary. The split consumes both newlines, so the
    // table block has no newline at its end, while the summary keeps its last one.
    const QStringList blocks = r.out.split(QStringLiteral("\n\n"));
    ASSERT_EQ(blocks.size(), 2);
    const QStringList lines = blocks[0].split(u'\n');
    // One header and 30 days: of the 60 stored days, the first 30 only serve as earlier data.
    ASSERT_EQ(lines.size(), 31);
    // The caption is right-aligned to the ten characters of a dd/mm/yyyy date: six spaces and the
    // four letters of Ngay.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("      Ngay  Trung")));
    // dd/mm/yyyy and the locale's decimal comma.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("31/01/2024"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QRegularExpression(QStringLiteral("  \\d+,\\d{4}  "))))
        << lines[1].toStdString();
    EXPECT_TRUE(blocks[1].contains(QStringLiteral("Số ngày đã xét: 30\n")));
    EXPECT_TRUE(blocks[1].contains(QStringLiteral("Thiết lập: 30 ngày, 2 lô/bộ, trúng từ 1 nháy, "
                                                  "Số nháy ra giảm dần, 3 bộ mỗi ngày\n")));

    // The summary is the window's, line by line: the same backtest run here
    // gives the same lines in the same locale.
    RecordingMessageSink messages;
    DrawStore store(messages, m_db.path());
    // Connecting comes before loading, and the history is taken from the store only once the days
    // are loaded.
    store.ConnectDatabase();
    store.LoadKQXSData();
    DrawHistory history = DrawHistory::FromStore(store);
    BacktestSettings settings;
    // Only k and top are set, as on the command line above. Everything else relies on the defaults
    // here and in the program being the same, so changing one side alone breaks the comparison.
    settings.run.k = 2;
    settings.top = 3;
    // An empty request is completed to the default range. This has to happen before the history is
    // moved into the backtest, because it reads history.dates.
    const BacktestRange range = CompleteBacktestRange(history.dates, {});
    settings.from = range.from;
    settings.to = range.to;
    Backtest backtest(std::move(history), settings);
    backtest.start();
    // The run goes on in the background after start(); the summary is complete only after waiting.
    backtest.wait();
    QString expected;
    for (const SummaryLine& line :
         KiemDinhSummary(backtest.summary(), settings, QLocale(QStringLiteral("de_DE"))))
        expected += line.caption + u' ' + line.value + u'\n';
    EXPECT_EQ(blocks[1], expected);
    // The conclusion opens it, as in the window.
    EXPECT_TRUE(expected.startsWith(QStringLiteral("Kết luận: ")));
}

TEST_F(KiemdinhCli, MissingResultsFileExitsWithThree) {
    const QString missing = m_db.path() + QStringLiteral(".none");
    const CliResult r = Kiemdinh(missing, {"--k", "1"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains(QStringLiteral("không tìm thấy file %1").arg(missing)))
        << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    // A mistyped path must not leave a new, empty database behind.
    EXPECT_FALSE(QFile::exists(missing));
}

// Interrupting must end the run in an orderly way: a normal exit with status 4 and a summary that
// tells finished days from those not reached. The process is started directly because RunProgram
// waits for the end and leaves no moment to send the signal.
TEST_F(KiemdinhCli, InterruptPrintsTheSummaryOfTheDaysDone) {
    m_db.write(RandomDays(40, 5));
    // A full walk of k = 6 takes seconds per day on one thread.
    QProcess process;
    process.start(QStringLiteral(KQXS_KIEMDINH_PATH),
                  {"--db", m_db.path(), "--days", "10", "--k", "6", "--workers", "1", "--top", "3",
                   "--format", "csv", "--full-walk"});
    ASSERT_TRUE(process.waitForStarted());
    // Long enough for the program to start and handle the signal, and short enough that the first
    // day isn't finished; the checks below require 0 days done.
    QThread::msleep(400);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 4);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("Đã dừng: 0/30 ngày đã xét."))) << err.toStdString();
    const CsvOutput parsed = ParseCsv({4, QString::fromUtf8(process.readAllStandardOutput()), err});
    EXPECT_TRUE(parsed.days.isEmpty());
    EXPECT_EQ(parsed.summary.at(QStringLiteral("SoNgay")), QStringLiteral("0"));
    // 40 days with a window of 10 leave 30 to run. None was finished, so all 30 are counted as not
    // reached.
    EXPECT_EQ(parsed.summary.at(QStringLiteral("ChuaXet")), QStringLiteral("30"));
}

// Compares the history's own windows with those DrawStore prepares, for each date and window
// length: both must agree on whether a full window exists and, where it does, on the whole lookup
// table.
TEST(DrawHistory, WindowsAreThoseOfTheStore) {
    // Odd records on the way: a day with a prize missing, a day text that is
    // no date, days left out.
    TestDatabase db;
    std::vector<TKQXSRecord> records = RandomDays(50, 6, {7, 8, 30}, {15, 33});
    records.push_back(MakeDay(QStringLiteral("2024-02-30")));
    db.write(records);
    RecordingMessageSink messages;
    DrawStore store(messages, db.path());
    store.ConnectDatabase();
    store.LoadKQXSData();
    const DrawHistory history = DrawHistory::FromStore(store);
    const DayNumber first = DayNumberFromDate(QDate(2024, 1, 1));
    // 50 days less 3 missing and 2 incomplete leave 45 usable, so 45 needs every one of them and
    // 44 all but one. The dates run from before the first day to past the last, which covers
    // windows that are empty, too short and complete.
    for (int n : {1, 5, 20, 44, 45}) {
        for (DayNumber date = first - 1; date <= first + 52; ++date) {
            const std::vector<int32_t> rows = history.windowRows(date, n);
            // Must run before FLookupTable() is read, as it prepares the table for this date and
            // length. When it returns false, the tables aren't compared.
            const bool complete = store.PrepareValidData(date, n);
            EXPECT_EQ(complete, static_cast<int>(rows.size()) == n);
            if (complete) {
                EXPECT_EQ(history.windowTable(rows), store.FLookupTable())
                    << FormatNgayText(date).toStdString() << " " << n;
            }
        }
    }
}

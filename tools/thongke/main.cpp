// kqxs-thongke: one statistics run without a window, for scripts, benchmarks and
// machines without a desktop. Inputs, messages and rows are the window's.
#include "application/ChanceText.h"
#include "application/DataRangeText.h"
#include "application/NumberInput.h"
#include "application/RunText.h"
#include "application/TableExport.h"
#include "core/DrawStore.h"
#include "core/NgayText.h"
#include "core/NumberText.h"
#include "engine/ChanceRun.h"
#include "engine/StatisticRun.h"
#include "tools/common/BackgroundWait.h"
#include "tools/common/RunOptions.h"
#include "tools/common/ToolMain.h"
#include "tools/common/ToolSupport.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace {

// Filled by ParseOptions before the run and only read after that. The shared settings sit in
// `run`; the other fields belong to options this program adds itself.
struct Options {
    RunOptions run;
    bool stats = false;
    // Also decides whether the extra column appears, so it stays 0 unless --chance was given.
    int chance = 0; // M; 0: no chance histories
    uint64_t seed = kDefaultChanceSeed;
};

// Spaces around the number are dropped. A fraction such as "1.5", trailing letters or a value
// beyond 64 bits throws UsageError with the text as typed.
uint64_t ReadSeed(const QString& text) {
    bool ok = false;
    const qulonglong seed = text.trimmed().toULongLong(&ok);
    if (!ok)
        throw UsageError{
            QStringLiteral("--seed cần một số nguyên không âm, không phải \"%1\"").arg(text)};
    return seed;
}

// Shared and own options are registered on one command line and parsed once. The day and row count
// then go into the run's inputs before run.check(), so the check sees the final values. Refused
// values surface as UsageError.
Options ParseOptions(const QStringList& args) {
    ProgramCommandLine line(
        QStringLiteral("kqxs-thongke"),
        QStringLiteral("Thống kê các bộ lô trên N ngày quay trước ngày chọn, như cửa sổ chính, "
                       "không cần cửa sổ: cho script, đo tốc độ và máy không có màn hình. In "
                       "bảng (hoặc CSV) ra đầu ra chuẩn; các ngày đã dùng, cảnh báo dữ liệu cũ "
                       "và lỗi ra đầu ra lỗi."),
        {QStringLiteral("kqxs-thongke --days 30 --k 4\nBộ 4 lô trên 30 ngày trước hôm nay."),
         QStringLiteral("kqxs-thongke --date 2026-08-20 --k 2 --sort win --order asc --results "
                        "20\n20 bộ 2 lô về ít ngày nhất trước 20/08/2026."),
         QStringLiteral("kqxs-thongke --k 3 --format csv --decimal-comma > boso.csv\nCSV cho "
                        "bảng tính đặt theo tiếng Việt.")});
    const QCommandLineOption date{
        "date",
        QStringLiteral("Ngày thống kê; các ngày dùng kết thúc ngày trước đó (mặc định: hôm nay)."),
        "YYYY-MM-DD"};
    const QCommandLineOption results{"results",
                                     QStringLiteral("Số dòng kết quả in ra (mặc định 500)."), "N"};
    const QCommandLineOption stats{
        "stats", QStringLiteral("In ra đầu ra lỗi số bộ đã xét và số bộ bỏ qua theo cận.")};
    const QCommandLineOption chance{
        "chance",
        QStringLiteral("Xét M lịch sử ngẫu nhiên (1..100000) của các kỳ quay công bằng với cùng "
                       "thiết lập và thêm cột NgauNhien: tỷ lệ lịch sử có bộ thứ r tốt bằng dòng "
                       "r; Ctrl+C dừng và in tỷ lệ của các lịch sử đã xét."),
        "M"};
    const QCommandLineOption seed{
        "seed", QStringLiteral("Hạt giống của các lịch sử ngẫu nhiên (mặc định 20260522)."), "S"};
    Options o;
    o.run.addTo(line);
    // Options have to be added before parse(); isSet() and value() below then ask by these same
    // objects.
    for (const QCommandLineOption* option : {&date, &results, &stats, &chance, &seed})
        line.add(*option);
    line.parse(args);
    if (!line.positional().isEmpty())
        line.refuse(QStringLiteral("tham số thừa: %1").arg(line.positional().first()));
    o.run.read(line);
    o.stats = line.isSet(stats);
    if (line.isSet(date))
        o.run.inputs.NgayThongKe = ReadDay(line.value(date));
    // Kept as trimmed text among the inputs, not turned into a number here.
    if (line.isSet(results))
        o.run.inputs.SoKetQuaHienThi = TrimControl(line.value(results));
    if (line.isSet(seed))
        o.seed = ReadSeed(line.value(seed));
    // An explicit "--chance 0" is refused although 0 is the default: leaving the option out is the
    // way to switch the histories off.
    if (line.isSet(chance)) {
        o.chance = ReadInt(line.value(chance), QStringLiteral("--chance"));
        if (o.chance < 1 || o.chance > kMaxChanceHistories)
            throw UsageError{QStringLiteral("Số lịch sử ngẫu nhiên phải từ 1 đến %1: %2")
                                 .arg(kMaxChanceHistories)
                                 .arg(line.value(chance))};
    }
    o.run.check();
    return o;
}

// Built once at start-up in the order of kSlotProperties. The texts RowTexts gets from SlotTexts
// must follow the same order, or heads and cells drift apart.
const QStringList kColumns = [] {
    QStringList names;
    for (const SlotProperties& slot : kSlotProperties)
        names.append(QLatin1String(slot.field));
    return names;
}();

// What the chance histories gave: per row, how many of the `done` histories
// were as good. Not asked for: no column.
struct ChanceOutcome {
    // Separate from the counts because the column can be wanted with nothing to fill it: a stopped
    // run or one without rows keeps the head and leaves the cells empty.
    bool asked = false;
    // counts[i] belongs to the row at index i, so the rows must not be reordered between the
    // search and the printing.
    std::vector<int64_t> counts;
    // The divisor of every share. After Ctrl+C it is below the number asked for.
    int done = 0;
};

// The column heads, with NgauNhien when chance was asked for.
QStringList Heads(const ChanceOutcome& chance) {
    QStringList heads = kColumns;
    if (chance.asked)
        heads.append(QLatin1String(kChanceFieldName));
    return heads;
}

// The row's texts, with its share when chance was asked for (empty when it has none).
QStringList RowTexts(const ResultRow& row, std::size_t index, const ChanceOutcome& chance,
                     QChar separator) {
    // The share cell is appended even when it is empty, so that each row stays as long as Heads().
    // With counts {3, 7} and done 100, row 0 shows 3 out of 100; with done 0 there is nothing to
    // divide by and the cell is blank.
    QStringList texts = SlotTexts(row);
    if (chance.asked)
        texts.append(index < chance.counts.size() && chance.done > 0
                         ? ChanceShareText(chance.counts[index], chance.done, separator)
                         : QString());
    return texts;
}

// The rows as the window saves them: the one CSV of every program.
void PrintCsv(const std::vector<ResultRow>& rows, const ChanceOutcome& chance, bool decimalComma) {
    // Looked up by slot, not fixed as a number, so a change of column order keeps the flag below
    // on the set's column.
    const int setColumn = SlotIndex(ResultSlot::BoLo);
    std::vector<std::vector<TableExport::Cell>> cells;
    cells.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The separator inside the texts and the argument of toCsv() come from the same flag; they
        // must agree for the file to read back as numbers.
        const QStringList texts = RowTexts(rows[i], i, chance, decimalComma ? u',' : u'.');
        std::vector<TableExport::Cell> line;
        line.reserve(static_cast<std::size_t>(texts.size()));
        for (qsizetype c = 0; c < texts.size(); ++c)
            line.push_back({texts[c], texts[c], c == setColumn});
        cells.push_back(std::move(line));
    }
    // With no rows this still writes the line of heads, so a script gets a CSV with its columns
    // either way.
    PrintBytes(TableExport(Heads(chance), std::move(cells)).toCsv(decimalComma));
}

void PrintTable(const std::vector<ResultRow>& rows, const ChanceOutcome& chance, QChar separator) {
    std::vector<QStringList> cells;
    cells.push_back(Heads(chance));
    for (std::size_t i = 0; i < rows.size(); ++i)
        cells.push_back(RowTexts(rows[i], i, chance, separator));
    // The set text reads left to right; numbers line up on the right.
    QString out = AlignedTable(cells, SlotIndex(ResultSlot::BoLo));
    // The closing sentence speaks of the first row only, and needs at least one finished history.
    if (chance.done > 0 && !chance.counts.empty())
        out += ChanceSentence(chance.counts.front(), chance.done, separator) + u'\n';
    PrintOut(out);
}

// M chance histories searched with the run's setting for the rows shown, with
// progress on a terminal; Ctrl+C ends them with the histories done.
ChanceOutcome RunChance(const Options& options, const std::vector<ResultRow>& rows) {
    ChanceSettings settings;
    settings.run = options.run.settings();
    // The histories rank as many places as there are rows, not as many as were asked for: if 500
    // were asked and 45 came back, 45 places are compared.
    settings.run.resultCount = static_cast<int>(rows.size());
    settings.days = options.run.days();
    settings.histories = options.chance;
    settings.seed = options.seed;
    settings.workers = options.run.workers;
    // The observed values come from the measure the run was sorted by, in row order, so each
    // history's r-th best is set against row r.
    ChanceRun chance(settings, RowMeasureValues(rows, settings.run.sortSlot));
    BackgroundWait waiting;
    chance.start(waiting.finishedCallback());
    const QLocale locale = QLocale::system();
    waiting.wait(
        [&] { chance.requestStop(); },
        [&] { return ChanceCountText(chance.historiesDone(), chance.histories(), locale); });
    // The workers must have ended before the counters are read; only then do the counts and the
    // number done stay still.
    chance.wait();
    if (chance.stopRequested())
        PrintErr(QStringLiteral("Đã dừng: %1/%2 lịch sử ngẫu nhiên đã xét.\n")
                     .arg(FormatGrouped(chance.historiesDone(), locale),
                          FormatGrouped(chance.histories(), locale)));
    // A stopped search is returned as it stands: after 120 of 1000 histories the shares are taken
    // over 120.
    return {true, chance.counts(), chance.historiesDone()};
}

// The run's progress on a terminal: sets done of all, and the share.
QString RunProgressText(const StatisticRun& run, const QLocale& locale) {
    // Read once, so the count and the percentage describe the same moment while the workers go on.
    const int64_t p = run.progress();
    return QStringLiteral("%1/%2 (%3%)")
        .arg(FormatGrouped(p, locale), FormatGrouped(run.total(), locale))
        .arg(p * 100 / std::max<int64_t>(1, run.total()));
}

// --stats: how many sets the workers visited and how many the bounds spared.
void PrintWalkStats(const StatisticRun& run) {
    int64_t processed = 0;
    int64_t skipped = 0;
    for (int w = 0; w < run.workerCount(); ++w) {
        processed += run.workerProcessed(w);
        skipped += run.workerSkipped(w);
    }
    // Skipped sets are counted as processed too: 1000 processed with 900 skipped means 100 were
    // visited. The share is printed with three significant digits, so that 1 of 8000 still shows
    // as 0.0125%.
    const int64_t visited = processed - skipped;
    PrintErr(
        QStringLiteral("Bộ đã duyệt: %1/%2 (%3%), bỏ qua theo cận: %4; %5 luồng%6\n")
            .arg(visited)
            .arg(run.total())
            .arg(100.0 * static_cast<double>(visited) / static_cast<double>(run.total()), 0, 'g', 3)
            .arg(skipped)
            .arg(run.workerCount())
            .arg(run.sharesWork() ? QStringLiteral(", cùng chia việc") : QString()));
}

// The run on the loaded results file, then its rows on stdout.
int RunStatistics(DrawStore& store, const Options& options) {
    // When the stored days end well before the chosen day, the results file
    // is old: said first, whatever the run gives.
    if (!store.draws().empty())
        if (const QString warning =
                StaleDataWarning(store.draws().back().NgayDate, options.run.request().day);
            !warning.isEmpty())
            PrintErr(warning + u'\n');
    // Must succeed before the used days and the lookup table are read; front() and back() below
    // rely on there being days.
    if (!store.PrepareValidData(options.run.request().day, options.run.days()))
        return kExitTooFewDays;
    const std::vector<TKQXSRecord>& used = store.FValidData();
    PrintErr(
        UsedDaysText(static_cast<int>(used.size()), used.front().NgayDate, used.back().NgayDate) +
        u'\n');

    const RunSettings settings = options.run.settings();
    std::vector<ResultRow> rows;
    ChanceOutcome chance;
    // Set before any search, so the column is there even if RunChance is never reached.
    chance.asked = options.chance > 0;
    {
        // The block ends the run and its workers before anything is printed to stdout. `waiting`
        // is declared after the run because the run's callback reports to it.
        StatisticRun run(store.FLookupTable(), settings);
        BackgroundWait waiting;
        // A Ctrl+C that came while the data was loading is handed on before the workers start, so
        // it isn't lost.
        if (Interrupted())
            run.requestStop();
        run.start(waiting.finishedCallback());
        const QLocale locale = QLocale::system();
        waiting.wait([&] { run.requestStop(); }, [&] { return RunProgressText(run, locale); });
        // collect() needs the workers finished; the wait above also returns for a stop request.
        run.wait();
        if (Interrupted())
            PrintErr(QStringLiteral("Đã dừng: %1/%2 bộ đã xét.\n")
                         .arg(FormatGrouped(run.progress(), locale),
                              FormatGrouped(run.total(), locale)));
        rows = run.collect(settings.sortSlot, settings.sortDirection,
                           options.run.request().resultCount);
        // The rows of a stopped run are no ranking of all sets: chance has
        // nothing to be set beside.
        if (chance.asked && !Interrupted() && !rows.empty())
            chance = RunChance(options, rows);
        // Held until both searches are over, so Ctrl+C can stop either one.
        ReleaseInterrupt();
        if (options.stats)
            PrintWalkStats(run);
    }

    // Goes to stderr, which keeps a redirected CSV free of messages.
    if (rows.empty())
        PrintErr(EmptyResultMessage() + u'\n');
    if (options.run.csv)
        PrintCsv(rows, chance, options.run.decimalComma);
    else if (!rows.empty())
        PrintTable(rows, chance, options.run.decimalSeparator());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Declared outside the call because both lambdas hold it by reference: the first fills it and
    // returns a reference to its `run`, the second reads it afterwards.
    Options options;
    RunToolProgram(argc, argv,
                   {QStringLiteral("kqxs-thongke"),
                    [&](const QStringList& arguments) -> const RunOptions& {
                        options = ParseOptions(arguments);
                        return options.run;
                    },
                    [&](DrawStore& store) { return RunStatistics(store, options); }});
}

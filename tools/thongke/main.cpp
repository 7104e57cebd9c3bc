// kqxs-thongke: one statistics run without a window, for scripts, benchmarks and
// machines without a desktop. Inputs, messages and rows are the window's.
#include "application/ChanceText.h"
#include "application/NumberInput.h"
#include "application/RunText.h"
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

const char kUsage[] =
    "Usage: kqxs-thongke [--db PATH] [--date YYYY-MM-DD] [--days N] [--k K] [--threshold T]\n"
    "                    [--sort 0-4] [--order 0|1] [--results N] [--workers W]\n"
    "                    [--format table|csv] [--full-walk] [--stats] [--chance M [--seed S]]\n"
    "  --date       chosen day; the window ends the day before (default: today)\n"
    "  --results    rows to show (default 500)\n"
    "  --stats      print to stderr how many sets were visited and how many skipped\n"
    "  --chance     search M chance histories (1..100000) of fair draws with the same setting\n"
    "               and add column NgauNhien: the share of them whose r-th best set is as\n"
    "               good as row r; Ctrl+C ends them and prints the shares of those done\n"
    "  --seed       the chance histories' seed (default 20260522)\n";

struct Options {
    RunOptions run;
    bool stats = false;
    int chance = 0; // M; 0: no chance histories
    uint64_t seed = kDefaultChanceSeed;
};

uint64_t ReadSeed(const QString& text) {
    bool ok = false;
    const qulonglong seed = text.toULongLong(&ok);
    if (!ok)
        throw UsageError{QStringLiteral("Hạt giống phải là số nguyên không âm: %1").arg(text)};
    return seed;
}

Options ParseOptions(const QStringList& args) {
    Options o;
    const QStringList valued =
        QStringList{"--date", "--results", "--chance", "--seed"} + RunOptions::valuedNames();
    const QStringList flags = QStringList{"--stats"} + RunOptions::flagNames();
    for (const ToolOption& option : SplitOptions(args, valued, flags)) {
        if (o.run.take(option))
            continue;
        if (option.name == QLatin1String("--stats"))
            o.stats = true;
        else if (option.name == QLatin1String("--date"))
            o.run.inputs.NgayThongKe = ReadDay(option.value);
        else if (option.name == QLatin1String("--results"))
            o.run.inputs.SoKetQuaHienThi = TrimControl(option.value);
        else if (option.name == QLatin1String("--seed"))
            o.seed = ReadSeed(option.value);
        else if (option.name == QLatin1String("--chance")) {
            o.chance = ReadInt(option.value);
            if (o.chance < 1 || o.chance > kMaxChanceHistories)
                throw UsageError{QStringLiteral("Số lịch sử ngẫu nhiên phải từ 1 đến %1: %2")
                                     .arg(kMaxChanceHistories)
                                     .arg(option.value)};
        }
    }
    o.run.check();
    return o;
}

const QStringList kColumns = [] {
    QStringList names;
    for (const SlotProperties& slot : kSlotProperties)
        names.append(QLatin1String(slot.field));
    return names;
}();

// What the chance histories gave: per row, how many of the `done` histories
// were as good. Not asked for: no column.
struct ChanceOutcome {
    bool asked = false;
    std::vector<int64_t> counts;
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
    QStringList texts = SlotTexts(row);
    if (chance.asked)
        texts.append(index < chance.counts.size() && chance.done > 0
                         ? ChanceShareText(chance.counts[index], chance.done, separator)
                         : QString());
    return texts;
}

void PrintCsv(const std::vector<ResultRow>& rows, const ChanceOutcome& chance) {
    QString out = Heads(chance).join(u',') + u'\n';
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QStringList fields = RowTexts(rows[i], i, chance, u'.');
        for (QString& f : fields)
            f = CsvField(f);
        out += fields.join(u',') + u'\n';
    }
    PrintOut(out);
}

void PrintTable(const std::vector<ResultRow>& rows, const ChanceOutcome& chance, QChar separator) {
    std::vector<QStringList> cells;
    cells.push_back(Heads(chance));
    for (std::size_t i = 0; i < rows.size(); ++i)
        cells.push_back(RowTexts(rows[i], i, chance, separator));
    // The set text reads left to right; numbers line up on the right.
    QString out = AlignedTable(cells, SlotIndex(ResultSlot::BoLo));
    if (chance.done > 0 && !chance.counts.empty())
        out += ChanceSentence(chance.counts.front(), chance.done, separator) + u'\n';
    PrintOut(out);
}

// M chance histories searched with the run's setting for the rows shown, with
// progress on a terminal; Ctrl+C ends them with the histories done.
ChanceOutcome RunChance(const Options& options, const std::vector<ResultRow>& rows) {
    ChanceSettings settings;
    settings.run = options.run.settings();
    settings.run.resultCount = static_cast<int>(rows.size());
    settings.days = options.run.days();
    settings.histories = options.chance;
    settings.seed = options.seed;
    settings.workers = options.run.workers;
    ChanceRun chance(settings, RowMeasureValues(rows, settings.run.sortSlot));
    BackgroundWait waiting;
    chance.start(waiting.finishedCallback());
    const QLocale locale = QLocale::system();
    waiting.wait(
        [&] { chance.requestStop(); },
        [&] { return ChanceCountText(chance.historiesDone(), chance.histories(), locale); });
    chance.wait();
    if (chance.stopRequested())
        PrintErr(QStringLiteral("Đã dừng: %1/%2 lịch sử ngẫu nhiên đã xét.\n")
                     .arg(FormatGrouped(chance.historiesDone(), locale),
                          FormatGrouped(chance.histories(), locale)));
    return {true, chance.counts(), chance.historiesDone()};
}

// The run's progress on a terminal: sets done of all, and the share.
QString RunProgressText(const StatisticRun& run, const QLocale& locale) {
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
    if (!store.PrepareValidData(options.run.request().day, options.run.days()))
        return kExitTooFewDays;

    const RunSettings settings = options.run.settings();
    std::vector<ResultRow> rows;
    ChanceOutcome chance;
    chance.asked = options.chance > 0;
    {
        StatisticRun run(store.FLookupTable(), settings);
        BackgroundWait waiting;
        if (Interrupted())
            run.requestStop();
        run.start(waiting.finishedCallback());
        const QLocale locale = QLocale::system();
        waiting.wait([&] { run.requestStop(); }, [&] { return RunProgressText(run, locale); });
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
        ReleaseInterrupt();
        if (options.stats)
            PrintWalkStats(run);
    }

    if (rows.empty())
        PrintErr(EmptyResultMessage() + u'\n');
    if (options.run.csv)
        PrintCsv(rows, chance);
    else if (!rows.empty())
        PrintTable(rows, chance, options.run.decimalSeparator());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    RunToolProgram(argc, argv,
                   {kUsage,
                    [&](const QStringList& arguments) -> const RunOptions& {
                        options = ParseOptions(arguments);
                        return options.run;
                    },
                    [&](DrawStore& store) { return RunStatistics(store, options); }});
}

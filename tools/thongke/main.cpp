// kqxs-thongke: one statistics run without a window, for scripts, benchmarks and
// machines without a desktop. Inputs, messages and rows are the window's.
#include "BackgroundWait.h"
#include "DrawStore.h"
#include "KqxsError.h"
#include "NgayText.h"
#include "NumberInput.h"
#include "NumberText.h"
#include "RunOptions.h"
#include "RunText.h"
#include "StatisticRun.h"
#include "ToolSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

const char kUsage[] =
    "Usage: kqxs-thongke [--db PATH] [--date YYYY-MM-DD] [--days N] [--k K] [--threshold T]\n"
    "                    [--sort 0-4] [--order 0|1] [--results N] [--workers W]\n"
    "                    [--format table|csv] [--full-walk] [--stats]\n"
    "  --date       chosen day; the window ends the day before (default: today)\n"
    "  --results    rows to show (default 500)\n"
    "  --stats      print to stderr how many sets were visited and how many skipped\n";

struct Options {
    RunOptions run;
    bool stats = false;
};

Options ParseOptions(const QStringList& args) {
    Options o;
    const QStringList valued = QStringList{"--date", "--results"} + RunOptions::valuedNames();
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
    }
    o.run.check();
    return o;
}

const QStringList kColumns = [] {
    QStringList names;
    for (const char* name : kResultFieldNames)
        names.append(QLatin1String(name));
    return names;
}();

void PrintCsv(const std::vector<ResultRow>& rows) {
    QString out = kColumns.join(u',') + u'\n';
    for (const ResultRow& r : rows) {
        QStringList fields = SlotTexts(r);
        for (QString& f : fields)
            f = CsvField(f);
        out += fields.join(u',') + u'\n';
    }
    PrintOut(out);
}

void PrintTable(const std::vector<ResultRow>& rows) {
    std::vector<QStringList> cells;
    cells.push_back(kColumns);
    for (const ResultRow& r : rows)
        cells.push_back(SlotTexts(r));
    // The set text reads left to right; numbers line up on the right.
    PrintOut(AlignedTable(cells, SlotIndex(ResultSlot::BoLo)));
}

} // namespace

int main(int argc, char** argv) {
    PrefaultHeap();
    QCoreApplication app(argc, argv);
    Options options;
    try {
        options = ParseOptions(QCoreApplication::arguments());
    } catch (const UsageError& e) {
        return ReportUsage(e, kUsage, RunOptions::usage());
    }

    // From here on Ctrl+C stops the run (or keeps it from starting) and the rows
    // gathered so far are printed.
    CatchInterrupt();
    // A missing results file is not a shortage of days: it has a status of its
    // own, and the message names the path that was tried.
    const QString database = options.run.databasePath();
    if (!QFileInfo(database).isFile()) {
        PrintErr(QStringLiteral("Không tìm thấy file %1\n").arg(database));
        return kExitNoDatabase;
    }
    StderrMessageSink messages;
    DrawStore store(messages, database);
    store.ConnectDatabase();
    if (!store.isConnected())
        return kExitNoDatabase;
    store.LoadKQXSData();
    if (!store.PrepareValidData(options.run.request().day, options.run.days()))
        return kExitTooFewDays;

    const RunSettings settings = options.run.settings();
    std::vector<ResultRow> rows;
    try {
        StatisticRun run(store.FLookupTable(), settings);
        BackgroundWait waiting;
        if (Interrupted())
            run.requestStop();
        run.start(waiting.finishedCallback());
        const QLocale locale = QLocale::system();
        waiting.wait([&] { run.requestStop(); },
                     [&] {
                         const int64_t p = run.progress();
                         return QStringLiteral("%1/%2 (%3%)")
                             .arg(FormatGrouped(p, locale), FormatGrouped(run.total(), locale))
                             .arg(p * 100 / std::max<int64_t>(1, run.total()));
                     });
        run.wait();
        ReleaseInterrupt();
        if (Interrupted())
            PrintErr(QStringLiteral("Đã dừng: %1/%2 bộ đã xét.\n")
                         .arg(FormatGrouped(run.progress(), locale),
                              FormatGrouped(run.total(), locale)));
        rows = run.collect(settings.sortSlot, settings.sortDirection,
                           options.run.request().resultCount);
        if (options.stats) {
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
                    .arg(100.0 * static_cast<double>(visited) / static_cast<double>(run.total()), 0,
                         'g', 3)
                    .arg(skipped)
                    .arg(run.workerCount())
                    .arg(run.sharesWork() ? QStringLiteral(", cùng chia việc") : QString()));
        }
    } catch (const std::exception& e) {
        PrintErr(QStringLiteral("Lỗi khởi tạo: ") + ErrorMessage(e) + u'\n');
        return 1;
    }

    if (rows.empty())
        PrintErr(EmptyResultMessage() + u'\n');
    if (options.run.csv)
        PrintCsv(rows);
    else if (!rows.empty())
        PrintTable(rows);
    // Everything is written and the database is closed; tearing down every
    // loaded day text one by one would only delay the exit.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

// kqxs-kiemdinh: does a setting's top list hit more often than chance? Replays
// the setting over a range of stored days and sets the hits of each day's first
// rows beside the exact number that random sets would give.
#include "application/KiemDinhText.h"
#include "core/DrawStore.h"
#include "core/KqxsError.h"
#include "core/NgayText.h"
#include "core/NumberText.h"
#include "engine/Backtest.h"
#include "tools/common/BackgroundWait.h"
#include "tools/common/RunOptions.h"
#include "tools/common/ToolMain.h"
#include "tools/common/ToolSupport.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

const char kUsage[] =
    "Usage: kqxs-kiemdinh [--db PATH] [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--top R]\n"
    "                     [--days N] [--k K] [--threshold T] [--sort 0-4] [--order 0|1]\n"
    "                     [--workers W] [--format table|csv] [--full-walk]\n"
    "Runs the setting on every stored draw day of the range, with that day as the\n"
    "chosen day, and counts how many of the first R sets hit on it (Trung) against\n"
    "the number R random sets would hit on average (KyVong, exact). Then the\n"
    "summary the backtest window shows: the setting, H = total hits beside\n"
    "E = total expected, H/E with a 95% interval, the share of days with at least\n"
    "one hit beside its chance values (the day's own sets with the lô shuffled, R\n"
    "random sets) and what that means. In csv the summary's figures (H, E, HE ...)\n"
    "follow the days after an empty line. --workers is the number of days run at\n"
    "once.\n"
    "  --from       first day of the range (default: the last 365 stored days)\n"
    "  --to         last day of the range (default: the newest stored day)\n"
    "  --top        sets taken from each day's run, 1..500 (default 10)\n";

struct Options {
    DayNumber from = 0; // 0: not given
    DayNumber to = 0;
    RunOptions run;
    int top = 10;
};

Options ParseOptions(const QStringList& args) {
    Options o;
    const QStringList valued = QStringList{"--from", "--to", "--top"} + RunOptions::valuedNames();
    for (const ToolOption& option : SplitOptions(args, valued, RunOptions::flagNames())) {
        if (o.run.take(option))
            continue;
        if (option.name == QLatin1String("--from"))
            o.from = ReadDay(option.value);
        else if (option.name == QLatin1String("--to"))
            o.to = ReadDay(option.value);
        else if (option.name == QLatin1String("--top"))
            o.top = ReadInt(option.value);
    }
    o.run.check();
    if (o.top < 1 || o.top > kMaxBacktestTop)
        throw UsageError{
            QStringLiteral("Số bộ kiểm định mỗi ngày phải từ 1 đến %1!").arg(kMaxBacktestTop)};
    if (o.from != 0 && o.to != 0 && o.from > o.to)
        throw UsageError{QStringLiteral("Ngày bắt đầu phải không sau ngày kết thúc!")};
    return o;
}

// Decimals with the given separator and no grouping.
QString Decimal(double value, int decimals, QChar separator) {
    QString text = QString::number(value, 'f', decimals);
    text.replace(u'.', separator);
    return text;
}

const QStringList kDayColumns = {"Ngay", "Trung", "KyVong", "BoTrung"};

QStringList DayCells(const BacktestDay& day, bool csv, QChar separator) {
    return {csv ? FormatNgayText(day.date) : FormatDayDmy(day.date), QString::number(day.hits),
            Decimal(day.expected, 4, separator), HitSetsText(day)};
}

void PrintDays(const std::vector<BacktestDay>& days, bool csv, QChar separator) {
    if (csv) {
        QString out = kDayColumns.join(u',') + u'\n';
        for (const BacktestDay& day : days) {
            QStringList fields = DayCells(day, true, separator);
            for (QString& f : fields)
                f = CsvField(f);
            out += fields.join(u',') + u'\n';
        }
        PrintOut(out);
        return;
    }
    std::vector<QStringList> lines{kDayColumns};
    for (const BacktestDay& day : days)
        lines.push_back(DayCells(day, false, separator));
    // The hit sets read left to right.
    PrintOut(AlignedTable(lines, 3));
}

void PrintSummaryCsv(const BacktestSummary& s, const Options& o) {
    auto number = [](double v) {
        return std::isfinite(v) ? QString::number(v, 'f', 4) : QString();
    };
    // Column, value; an empty value where there is none (H/E without E, an
    // interval without an upper end).
    const std::pair<const char*, QString> fields[] = {
        {"TuNgay", FormatNgayText(o.from)},
        {"DenNgay", FormatNgayText(o.to)},
        {"SoNgay", QString::number(s.evaluated)},
        {"KhongCoKetQua", QString::number(s.notStored)},
        {"KetQuaThieu", QString::number(s.unusable)},
        {"ThieuDuLieu", QString::number(s.shortHistory)},
        {"ChuaXet", QString::number(s.notRun)},
        {"H", QString::number(s.hits)},
        {"E", number(s.expected)},
        {"HE", number(s.ratio)},
        {"HEDuoi", number(s.interval.low)},
        {"HETren", s.interval.bounded ? number(s.interval.high) : QString()},
        {"NgayCoTrung", QString::number(s.daysWithHit)},
        {"TyLeNgayCoTrung", number(s.shareWithHit)},
        {"TyLeBoNgauNhien", number(s.randomListShare)},
        {"TyLeLoNgauNhien", number(s.sameSetsShare)},
        {"LoNgauNhienChinhXac", s.sameSetsExact ? QStringLiteral("1") : QStringLiteral("0")},
    };
    QStringList columns;
    QStringList values;
    for (const auto& [column, value] : fields) {
        columns << QLatin1String(column);
        values << value;
    }
    PrintOut(u'\n' + columns.join(u',') + u'\n' + values.join(u',') + u'\n');
}

// The summary the backtest window shows, a line each: caption, then value.
void PrintSummaryTable(const BacktestSummary& summary, const BacktestSettings& settings) {
    QString out = QStringLiteral("\n");
    for (const SummaryLine& line : KiemDinhSummary(summary, settings, QLocale::system()))
        out += line.caption + u' ' + line.value + u'\n';
    PrintOut(out);
}

// The backtest's progress on a terminal: days done of all, and the share.
QString BacktestProgressText(const Backtest& backtest, const QLocale& locale) {
    const int p = backtest.progress();
    return QStringLiteral("Ngày %1/%2 (%3%)")
        .arg(FormatGrouped(p, locale), FormatGrouped(backtest.total(), locale))
        .arg(p * 100 / std::max(1, backtest.total()));
}

// What a backtest gave: its days and their summary, with the setting it ran.
struct BacktestOutcome {
    BacktestSettings settings;
    std::vector<BacktestDay> days;
    BacktestSummary summary;
};

// Runs the setting over the range (completed from the stored days) and waits,
// passing on a Ctrl+C. Throws with the message of a day that failed.
BacktestOutcome RunDays(DrawStore& store, Options& options) {
    BacktestOutcome outcome;
    BacktestSettings& settings = outcome.settings;
    settings.days = options.run.days();
    settings.top = options.top;
    settings.run = options.run.settings();
    settings.threads = options.run.workers;
    DrawHistory history = DrawHistory::FromStore(store);
    const BacktestRange range = CompleteBacktestRange(history.dates, {options.from, options.to});
    options.from = range.from;
    options.to = range.to;
    settings.from = options.from;
    settings.to = options.to;
    Backtest backtest(std::move(history), settings);
    BackgroundWait waiting;
    if (Interrupted())
        backtest.requestStop();
    backtest.start(waiting.finishedCallback());
    const QLocale locale = QLocale::system();
    waiting.wait([&] { backtest.requestStop(); },
                 [&] { return BacktestProgressText(backtest, locale); });
    backtest.wait();
    ReleaseInterrupt();
    if (!backtest.failure().isEmpty())
        throw KqxsError(backtest.failure());
    if (Interrupted())
        PrintErr(QStringLiteral("Đã dừng: %1/%2 ngày đã xét.\n")
                     .arg(FormatGrouped(backtest.progress(), locale),
                          FormatGrouped(backtest.total(), locale)));
    outcome.days = backtest.days();
    outcome.summary = backtest.summary();
    return outcome;
}

// The backtest on the loaded results file, then its days and summary on stdout.
int RunBacktest(DrawStore& store, Options& options) {
    const BacktestOutcome outcome = RunDays(store, options);
    PrintDays(outcome.days, options.run.csv, options.run.decimalSeparator());
    if (options.run.csv)
        PrintSummaryCsv(outcome.summary, options);
    else
        PrintSummaryTable(outcome.summary, outcome.settings);
    if (outcome.days.empty() && !Interrupted()) {
        PrintErr(QStringLiteral("Không có ngày nào trong khoảng có kết quả hợp lệ và đủ %1 ngày "
                                "dữ liệu trước đó!\n")
                     .arg(options.run.days()));
        return kExitTooFewDays;
    }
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
                    [&](DrawStore& store) { return RunBacktest(store, options); }});
}

// kqxs-kiemdinh: does a setting's top list hit more often than chance? Replays
// the setting over a range of stored days and sets the hits of each day's first
// rows beside the exact number that random sets would give.
#include "BackgroundWait.h"
#include "Backtest.h"
#include "DrawStore.h"
#include "KqxsError.h"
#include "NgayText.h"
#include "NumberText.h"
#include "RunOptions.h"
#include "ToolSupport.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const char kUsage[] =
    "Usage: kqxs-kiemdinh [--db PATH] [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--top R]\n"
    "                     [--days N] [--k K] [--threshold T] [--sort 0-4] [--order 0|1]\n"
    "                     [--workers W] [--format table|csv] [--full-walk]\n"
    "Runs the setting on every stored draw day of the range, with that day as the\n"
    "chosen day, and counts how many of the first R sets hit on it (Trung) against\n"
    "the number R random sets would hit on average (KyVong, exact). Then the\n"
    "summary: H = total hits, E = total expected, H/E with a 95% interval, and the\n"
    "share of days with at least one hit beside its chance values: R random sets,\n"
    "and the day's own sets with the lô shuffled. In csv the summary follows the\n"
    "days after an empty line. --workers is the number of days run at once.\n"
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

QString HitSetsText(const BacktestDay& day) {
    QStringList sets;
    for (const BacktestHit& hit : day.hitSets)
        sets << QStringLiteral("%1(%2)").arg(hit.BoLo).arg(hit.appearances);
    return sets.join(u' ');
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

void PrintSummaryTable(const BacktestSummary& s, const Options& o, const QLocale& locale) {
    const QChar sep = locale.decimalPoint().at(0);
    QString out;
    out +=
        QStringLiteral("\nKhoảng kiểm định: %1 - %2 (%3 ngày)\n")
            .arg(FormatDayDmy(o.from), FormatDayDmy(o.to), FormatGrouped(s.calendarDays, locale));
    out += QStringLiteral("Số ngày đã xét: %1\n").arg(FormatGrouped(s.evaluated, locale));
    out += QStringLiteral("Bỏ qua: %1 ngày không có kết quả, %2 ngày kết quả thiếu giải, "
                          "%3 ngày thiếu %4 ngày dữ liệu trước đó")
               .arg(FormatGrouped(s.notStored, locale), FormatGrouped(s.unusable, locale),
                    FormatGrouped(s.shortHistory, locale), FormatGrouped(o.run.days(), locale));
    if (s.notRun > 0)
        out += QStringLiteral(", %1 ngày chưa xét (đã dừng)").arg(FormatGrouped(s.notRun, locale));
    out += u'\n';
    out += QStringLiteral("Số bộ trúng (H): %1, kỳ vọng ngẫu nhiên (E): %2\n")
               .arg(FormatGrouped(s.hits, locale), Decimal(s.expected, 2, sep));
    if (std::isfinite(s.ratio)) {
        const QString high = s.interval.bounded ? Decimal(s.interval.high, 2, sep)
                                                : QStringLiteral("không giới hạn");
        out += QStringLiteral("H/E: %1 (khoảng tin cậy 95%: %2 - %3)\n")
                   .arg(Decimal(s.ratio, 2, sep), Decimal(s.interval.low, 2, sep), high);
    } else {
        out += QStringLiteral("H/E: không xác định (E = 0)\n");
    }
    out += QStringLiteral("Ngày có ít nhất 1 bộ trúng: %1 (%2%)\n")
               .arg(FormatGrouped(s.daysWithHit, locale), Decimal(100 * s.shareWithHit, 2, sep));
    out += QStringLiteral("  ngẫu nhiên, %1 bộ bất kỳ: %2%\n")
               .arg(o.top)
               .arg(Decimal(100 * s.randomListShare, 2, sep));
    out += QStringLiteral("  ngẫu nhiên, cùng các bộ với lô xáo trộn: %1%%2\n")
               .arg(Decimal(100 * s.sameSetsShare, 2, sep),
                    s.sameSetsExact ? QString() : QStringLiteral(" (ước lượng)"));
    PrintOut(out);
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

    // From here on Ctrl+C stops the backtest (or keeps it from starting) and the
    // days done so far are printed with their summary.
    CatchInterrupt();
    StderrMessageSink messages;
    DrawStore store(messages, options.run.databasePath());
    store.ConnectDatabase();
    store.LoadKQXSData();

    const QLocale locale = QLocale::system();
    const QChar separator = options.run.decimalSeparator();
    BacktestSettings settings;
    settings.days = options.run.days();
    settings.top = options.top;
    settings.run = options.run.settings();
    settings.threads = options.run.workers;
    std::vector<BacktestDay> days;
    BacktestSummary summary;
    try {
        DrawHistory history = DrawHistory::FromStore(store);
        const BacktestRange range =
            CompleteBacktestRange(history.dates, {options.from, options.to});
        options.from = range.from;
        options.to = range.to;
        settings.from = options.from;
        settings.to = options.to;
        Backtest backtest(std::move(history), settings);
        BackgroundWait waiting;
        if (Interrupted())
            backtest.requestStop();
        backtest.start(waiting.finishedCallback());
        waiting.wait([&] { backtest.requestStop(); },
                     [&] {
                         const int p = backtest.progress();
                         return QStringLiteral("Ngày %1/%2 (%3%)")
                             .arg(FormatGrouped(p, locale), FormatGrouped(backtest.total(), locale))
                             .arg(p * 100 / std::max(1, backtest.total()));
                     });
        backtest.wait();
        ReleaseInterrupt();
        if (!backtest.failure().isEmpty())
            throw KqxsError(backtest.failure());
        if (Interrupted())
            PrintErr(QStringLiteral("Đã dừng: %1/%2 ngày đã xét.\n")
                         .arg(FormatGrouped(backtest.progress(), locale),
                              FormatGrouped(backtest.total(), locale)));
        days = backtest.days();
        summary = backtest.summary();
    } catch (const std::exception& e) {
        PrintErr(QStringLiteral("Lỗi khởi tạo: ") + ErrorMessage(e) + u'\n');
        return 1;
    }

    PrintDays(days, options.run.csv, separator);
    if (options.run.csv)
        PrintSummaryCsv(summary, options);
    else
        PrintSummaryTable(summary, options, locale);
    int status = 0;
    if (days.empty() && !Interrupted()) {
        PrintErr(QStringLiteral("Không có ngày nào trong khoảng có kết quả hợp lệ và đủ %1 ngày "
                                "dữ liệu trước đó!\n")
                     .arg(options.run.days()));
        status = kExitTooFewDays;
    }
    // Everything is written and the database is closed; tearing down every
    // loaded day text one by one would only delay the exit.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

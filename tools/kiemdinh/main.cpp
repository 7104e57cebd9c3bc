// kqxs-kiemdinh: does a setting's top list hit more often than chance? Replays
// the setting over a range of stored days and sets the hits of each day's first
// rows beside the exact number that random sets would give.
#include "application/DataRangeText.h"
#include "application/KiemDinhText.h"
#include "application/TableExport.h"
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

namespace {

struct Options {
    DayNumber from = 0; // 0: not given
    DayNumber to = 0;
    RunOptions run;
    int top = 10;
};

Options ParseOptions(const QStringList& args) {
    ProgramCommandLine line(
        QStringLiteral("kqxs-kiemdinh"),
        QStringLiteral(
            "Kiểm định: danh sách đầu của một thiết lập có trúng nhiều hơn ngẫu nhiên không? "
            "Chạy thiết lập trên mọi ngày đã lưu trong khoảng, lấy ngày đó làm ngày thống kê, "
            "đếm số bộ trong R bộ đầu trúng ngày đó (Trung) bên cạnh số bộ R bộ ngẫu nhiên trúng "
            "trung bình (KyVong, chính xác). Sau đó là phần tổng kết như cửa sổ kiểm định: thiết "
            "lập, H = tổng số trúng bên E = tổng kỳ vọng, H/E với khoảng tin cậy 95%, tỷ lệ ngày "
            "có trúng bên các giá trị ngẫu nhiên và ý nghĩa. Bảng ngày ra đầu ra chuẩn; với "
            "--format csv phần tổng kết ra đầu ra lỗi. --workers là số ngày chạy cùng lúc."),
        {QStringLiteral("kqxs-kiemdinh --days 30 --k 2 --top 10\nKiểm định 10 bộ 2 lô đầu "
                        "(30 ngày) trên 365 ngày đã lưu gần nhất."),
         QStringLiteral("kqxs-kiemdinh --from 2026-01-01 --to 2026-06-30 --sort win\nXếp theo "
                        "Số ngày về, trên nửa đầu năm 2026."),
         QStringLiteral("kqxs-kiemdinh --format csv > kiemdinh.csv\nBảng ngày vào file CSV, "
                        "phần tổng kết trên màn hình.")});
    const QCommandLineOption from{
        "from", QStringLiteral("Ngày đầu của khoảng (mặc định: 365 ngày đã lưu gần nhất)."),
        "YYYY-MM-DD"};
    const QCommandLineOption to{
        "to", QStringLiteral("Ngày cuối của khoảng (mặc định: ngày mới nhất đã lưu)."),
        "YYYY-MM-DD"};
    const QCommandLineOption top{
        "top", QStringLiteral("Số bộ lấy từ kết quả mỗi ngày, 1..500 (mặc định 10)."), "R"};
    Options o;
    o.run.addTo(line);
    for (const QCommandLineOption* option : {&from, &to, &top})
        line.add(*option);
    line.parse(args);
    if (!line.positional().isEmpty())
        line.refuse(QStringLiteral("tham số thừa: %1").arg(line.positional().first()));
    o.run.read(line);
    if (line.isSet(from))
        o.from = ReadDay(line.value(from));
    if (line.isSet(to))
        o.to = ReadDay(line.value(to));
    if (line.isSet(top))
        o.top = ReadInt(line.value(top), QStringLiteral("--top"));
    o.run.check();
    if (o.top < 1 || o.top > kMaxBacktestTop)
        throw UsageError{QStringLiteral("Số bộ kiểm định mỗi ngày phải từ 1 đến %1! (--top \"%2\")")
                             .arg(kMaxBacktestTop)
                             .arg(o.top)};
    if (o.from != 0 && o.to != 0 && o.from > o.to)
        throw UsageError{
            QStringLiteral("Ngày bắt đầu phải không sau ngày kết thúc! (--from %1, --to %2)")
                .arg(FormatNgayText(o.from), FormatNgayText(o.to))};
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

void PrintDays(const std::vector<BacktestDay>& days, bool csv, bool decimalComma, QChar separator) {
    if (csv) {
        // The one CSV of every program: the days alone, one table.
        std::vector<std::vector<TableExport::Cell>> cells;
        cells.reserve(days.size());
        for (const BacktestDay& day : days) {
            const QStringList texts = DayCells(day, true, separator);
            std::vector<TableExport::Cell> line;
            // The day as a date, which a spreadsheet may read as one.
            line.push_back({texts[0], DateFromDayNumber(day.date)});
            for (qsizetype c = 1; c < texts.size(); ++c)
                line.push_back({texts[c], texts[c], c == 3});
            cells.push_back(std::move(line));
        }
        PrintBytes(TableExport(kDayColumns, std::move(cells)).toCsv(decimalComma));
        return;
    }
    std::vector<QStringList> lines{kDayColumns};
    for (const BacktestDay& day : days)
        lines.push_back(DayCells(day, false, separator));
    // The hit sets read left to right.
    PrintOut(AlignedTable(lines, 3));
}

// The summary the backtest window shows, a line each: caption, then value.
QString SummaryText(const BacktestSummary& summary, const BacktestSettings& settings) {
    QString out;
    for (const SummaryLine& line : KiemDinhSummary(summary, settings, QLocale::system()))
        out += line.caption + u' ' + line.value + u'\n';
    return out;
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
    // When the stored days end well before the range asked for (or today),
    // the results file is old: said first.
    if (!store.draws().empty())
        if (const QString warning = StaleDataWarning(
                store.draws().back().NgayDate, options.to != 0 ? options.to : TodayDayNumber());
            !warning.isEmpty())
            PrintErr(warning + u'\n');
    const BacktestOutcome outcome = RunDays(store, options);
    if (!outcome.days.empty())
        PrintErr(UsedDaysText(static_cast<int>(outcome.days.size()), outcome.days.front().date,
                              outcome.days.back().date) +
                 u'\n');
    PrintDays(outcome.days, options.run.csv, options.run.decimalComma,
              options.run.decimalSeparator());
    // A CSV file holds the days alone: the summary goes beside it, to stderr.
    const QString summary = SummaryText(outcome.summary, outcome.settings);
    if (options.run.csv)
        PrintErr(summary);
    else
        PrintOut(u'\n' + summary);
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
                   {QStringLiteral("kqxs-kiemdinh"),
                    [&](const QStringList& arguments) -> const RunOptions& {
                        options = ParseOptions(arguments);
                        return options.run;
                    },
                    [&](DrawStore& store) { return RunBacktest(store, options); }});
}

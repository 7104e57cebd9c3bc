// kqxs-thongke: one statistics run without a window, for scripts, benchmarks and
// machines without a desktop. Inputs, messages and rows are the window's.
#include "DrawStore.h"
#include "KQXSDatabase.h"
#include "KqxsError.h"
#include "NgayText.h"
#include "NumberOrder.h"
#include "NumberText.h"
#include "SortOrder.h"
#include "StatisticRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitTooFewDays = 3;

const char kUsage[] =
    "Usage: kqxs-thongke [--db PATH] [--date YYYY-MM-DD] [--days N] [--k K] [--threshold T]\n"
    "                    [--sort 0-4] [--order 0|1] [--results N] [--workers W]\n"
    "                    [--format table|csv] [--full-walk]\n"
    "  --db         results file (default: KQXS.db beside this program)\n"
    "  --date       chosen day; the window ends the day before (default: today)\n"
    "  --days       number of draw days N (default 30)\n"
    "  --k          lô per set, 1..10 (default 4)\n"
    "  --threshold  appearances in a day that make a hit (default 1)\n"
    "  --sort       0 Số nháy ra, 1 Số ngày về, 2 Tỷ lệ ra đều, 3 Đang Gan, 4 Chớm Gan (default "
    "0)\n"
    "  --order      0 Giảm dần, 1 Tăng dần (default 0)\n"
    "  --results    rows to show (default 500)\n"
    "  --workers    worker threads (default: logical processors, at most 8)\n"
    "  --format     table or csv (default table)\n"
    "  --full-walk  visit every set instead of skipping what bounds rule out (same rows)\n";

void PrintErr(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

void PrintOut(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

// User-facing messages of the shared components go to stderr, one per line.
class StderrMessageSink : public MessageSink {
public:
    void showMessage(const QString& text) override { PrintErr(text + u'\n'); }
};

struct Options {
    QString db;
    DayNumber date = 0;
    int days = 30;
    int k = 4;
    int threshold = 1;
    int sort = 0;
    int order = 0;
    int results = 500;
    int workers = 0;
    bool csv = false;
    bool fullWalk = false;
};

// A refused command line: the message and exit status 2.
struct UsageError {
    QString message;
};

int ReadInt(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw UsageError{QStringLiteral("Vui lòng kiểm tra lại các thông số nhập vào!")};
    return value;
}

Options ParseOptions(const QStringList& args) {
    Options o;
    o.db = KQXSDatabase::defaultPath();
    o.date = TodayDayNumber();
    for (int i = 1; i < args.size(); ++i) {
        QString name = args[i];
        QString value;
        const int eq = name.indexOf(u'=');
        const bool inlineValue = name.startsWith(QLatin1String("--")) && eq > 0;
        if (inlineValue) {
            value = name.mid(eq + 1);
            name = name.left(eq);
        }
        if (name == QLatin1String("--help") || name == QLatin1String("-h"))
            throw UsageError{};
        if (name == QLatin1String("--full-walk") && !inlineValue) {
            o.fullWalk = true;
            continue;
        }
        static const QStringList known = {"--db",        "--date",  "--days",  "--k",
                                          "--threshold", "--sort",  "--order", "--results",
                                          "--workers",   "--format"};
        if (!known.contains(name))
            throw UsageError{QStringLiteral("Tùy chọn không hợp lệ: %1").arg(args[i])};
        if (!inlineValue) {
            if (i + 1 >= args.size())
                throw UsageError{QStringLiteral("Thiếu giá trị cho %1").arg(name)};
            value = args[++i];
        }
        if (name == QLatin1String("--db")) {
            o.db = value;
        } else if (name == QLatin1String("--date")) {
            o.date = ParseNgayText(value);
            if (o.date == 0 || value.trimmed().size() != 10)
                throw UsageError{
                    QStringLiteral("Ngày không hợp lệ (cần YYYY-MM-DD): %1").arg(value)};
        } else if (name == QLatin1String("--days")) {
            o.days = ReadInt(value);
        } else if (name == QLatin1String("--k")) {
            o.k = ReadInt(value);
        } else if (name == QLatin1String("--threshold")) {
            o.threshold = ReadInt(value);
        } else if (name == QLatin1String("--sort")) {
            o.sort = ReadInt(value);
        } else if (name == QLatin1String("--order")) {
            o.order = ReadInt(value);
        } else if (name == QLatin1String("--results")) {
            o.results = ReadInt(value);
        } else if (name == QLatin1String("--workers")) {
            o.workers = ReadInt(value);
        } else if (name == QLatin1String("--format")) {
            if (value != QLatin1String("table") && value != QLatin1String("csv"))
                throw UsageError{QStringLiteral("Định dạng phải là table hoặc csv: %1").arg(value)};
            o.csv = value == QLatin1String("csv");
        }
    }
    // The window's checks, in its order, where they apply.
    if (o.k < 1 || o.k > kMaxSetSize)
        throw UsageError{QStringLiteral("Số lô trên 1 bộ phải từ 1 đến 10!")};
    if (o.days <= 0)
        throw UsageError{QStringLiteral("Số ngày thống kê phải lớn hơn 0!")};
    if (o.sort < 0 || o.sort > 4)
        throw UsageError{QStringLiteral("Vui lòng chọn kiểu thống kê!")};
    if (o.order < 0 || o.order > 1)
        throw UsageError{QStringLiteral("Vui lòng chọn kiểu sắp xếp!")};
    if (o.workers < 0)
        throw UsageError{QStringLiteral("Số luồng không được âm!")};
    return o;
}

// RFC 4180: a field with a comma, a quote or a line break is quoted, its
// quotes doubled.
QString CsvField(const QString& field) {
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n') &&
        !field.contains(u'\r'))
        return field;
    QString quoted = field;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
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
    std::vector<qsizetype> widths(kColumns.size(), 0);
    for (const QStringList& line : cells)
        for (qsizetype c = 0; c < line.size(); ++c)
            widths[c] = std::max(widths[c], line[c].size());
    QString out;
    for (const QStringList& line : cells) {
        for (qsizetype c = 0; c < line.size(); ++c) {
            if (c > 0)
                out += QStringLiteral("  ");
            // The set text reads left to right; numbers line up on the right.
            out += c == SlotIndex(ResultSlot::BoLo) ? line[c].leftJustified(widths[c])
                                                    : line[c].rightJustified(widths[c]);
        }
        out += u'\n';
    }
    PrintOut(out);
}

std::atomic<bool> g_interrupted{false};

extern "C" void OnInterrupt(int) {
    g_interrupted.store(true);
    // A second Ctrl+C ends the program at once.
    std::signal(SIGINT, SIG_DFL);
}

} // namespace

// Loading a long history touches some 15 MB of small heap blocks. Faulting
// those pages in one at a time costs more than the whole k = 4 evaluation on
// a virtual machine, so the heap is grown and populated in one call up front
// and kept: small allocations then land on pages that are already there.
void PrefaultHeap() {
    constexpr size_t kHeap = 24u << 20;
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
    void* block = std::malloc(kHeap);
    if (!block)
        return;
#ifdef MADV_POPULATE_WRITE
    const uintptr_t page = 4096;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + kHeap) & ~(page - 1);
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
    std::free(block);
}

int main(int argc, char** argv) {
    PrefaultHeap();
    QCoreApplication app(argc, argv);
    Options options;
    try {
        options = ParseOptions(QCoreApplication::arguments());
    } catch (const UsageError& e) {
        if (e.message.isEmpty()) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        PrintErr(e.message + u'\n');
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }

    // From here on Ctrl+C stops the run (or keeps it from starting) and the rows
    // gathered so far are printed.
    std::signal(SIGINT, OnInterrupt);
    StderrMessageSink messages;
    DrawStore store(messages, options.db);
    store.ConnectDatabase();
    store.LoadKQXSData();
    if (!store.PrepareValidData(options.date, options.days))
        return kExitTooFewDays;

    RunSettings settings;
    settings.k = options.k;
    settings.threshold = options.threshold;
    settings.sortSlot = GetSortColumn(options.sort);
    settings.sortDirection = GetSortDirection(options.order);
    settings.workers = options.workers;
    settings.walk = options.fullWalk ? SetWalk::Full : SetWalk::Auto;
    settings.decimalSeparator = options.csv ? QChar(u'.') : QLocale::system().decimalPoint().at(0);

    std::vector<ResultRow> rows;
    try {
        StatisticRun run(store.FLookupTable(), settings);
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        QElapsedTimer clock;
        clock.start();
        if (g_interrupted.load())
            run.requestStop();
        run.start([&] {
            std::lock_guard lock(mutex);
            done = true;
            ended.notify_all();
        });
        const bool showProgress = isatty(STDERR_FILENO);
        bool progressShown = false;
        const QLocale locale = QLocale::system();
        {
            std::unique_lock lock(mutex);
            while (!done) {
                ended.wait_for(lock, std::chrono::milliseconds(100));
                if (g_interrupted.load())
                    run.requestStop();
                if (!done && showProgress && clock.elapsed() > 1000) {
                    const int64_t p = run.progress();
                    PrintErr(QStringLiteral("\r%1/%2 (%3%)  %4 giây ")
                                 .arg(FormatGrouped(p, locale), FormatGrouped(run.total(), locale))
                                 .arg(p * 100 / std::max<int64_t>(1, run.total()))
                                 .arg(clock.elapsed() / 1000));
                    progressShown = true;
                }
            }
        }
        run.wait();
        std::signal(SIGINT, SIG_DFL);
        if (progressShown)
            PrintErr(QStringLiteral("\r\x1b[K"));
        if (g_interrupted.load())
            PrintErr(QStringLiteral("Đã dừng: %1/%2 bộ đã xét.\n")
                         .arg(FormatGrouped(run.progress(), locale),
                              FormatGrouped(run.total(), locale)));
        rows = run.collect(settings.sortSlot, settings.sortDirection, options.results);
    } catch (const std::exception& e) {
        PrintErr(QStringLiteral("Lỗi khởi tạo: ") + ErrorMessage(e) + u'\n');
        return 1;
    }

    if (rows.empty())
        PrintErr(EmptyResultMessage() + u'\n');
    if (options.csv)
        PrintCsv(rows);
    else if (!rows.empty())
        PrintTable(rows);
    // Everything is written and the database is closed; tearing down every
    // loaded day text one by one would only delay the exit.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

#include "RunOptions.h"

#include "FilePlaces.h"
#include "NumberOrder.h"
#include "SortOrder.h"

#include <QLocale>

const QStringList& RunOptions::valuedNames() {
    static const QStringList names = {"--db",        "--format", "--days",  "--k",
                                      "--threshold", "--sort",   "--order", "--workers"};
    return names;
}

const QStringList& RunOptions::flagNames() {
    static const QStringList names = {"--full-walk"};
    return names;
}

const char* RunOptions::usage() {
    return "  --db         results file (default: this program's KQXS.db)\n"
           "  --format     table or csv (default table)\n"
           "  --days       number of draw days N (default 30)\n"
           "  --k          lô per set, 1..10 (default 4)\n"
           "  --threshold  appearances in a day that make a hit (default 1)\n"
           "  --sort       0 Số nháy ra, 1 Số ngày về, 2 Tỷ lệ ra đều, 3 Đang Gan, 4 Chớm Gan "
           "(default 0)\n"
           "  --order      0 Giảm dần, 1 Tăng dần (default 0)\n"
           "  --workers    worker threads (default: logical processors, at most 8)\n"
           "  --full-walk  visit every set instead of skipping what bounds rule out (same rows)\n";
}

bool RunOptions::take(const ToolOption& option) {
    const QString& name = option.name;
    if (name == QLatin1String("--full-walk")) {
        fullWalk = true;
    } else if (name == QLatin1String("--db")) {
        db = option.value;
    } else if (name == QLatin1String("--format")) {
        if (option.value != QLatin1String("table") && option.value != QLatin1String("csv"))
            throw UsageError{
                QStringLiteral("Định dạng phải là table hoặc csv: %1").arg(option.value)};
        csv = option.value == QLatin1String("csv");
    } else if (int* number = numberOption(name))
        *number = ReadInt(option.value);
    else
        return false;
    return true;
}

void RunOptions::check() const {
    if (k < 1 || k > kMaxSetSize)
        throw UsageError{QStringLiteral("Số lô trên 1 bộ phải từ 1 đến 10!")};
    if (days <= 0)
        throw UsageError{QStringLiteral("Số ngày thống kê phải lớn hơn 0!")};
    if (sort < 0 || sort > 4)
        throw UsageError{QStringLiteral("Vui lòng chọn kiểu thống kê!")};
    if (order < 0 || order > 1)
        throw UsageError{QStringLiteral("Vui lòng chọn kiểu sắp xếp!")};
    if (workers < 0)
        throw UsageError{QStringLiteral("Số luồng không được âm!")};
}

int* RunOptions::numberOption(const QString& name) {
    if (name == QLatin1String("--days"))
        return &days;
    if (name == QLatin1String("--k"))
        return &k;
    if (name == QLatin1String("--threshold"))
        return &threshold;
    if (name == QLatin1String("--sort"))
        return &sort;
    if (name == QLatin1String("--order"))
        return &order;
    if (name == QLatin1String("--workers"))
        return &workers;
    return nullptr;
}

QString RunOptions::databasePath() const {
    if (!db.isEmpty())
        return db;
    QString error;
    const FilePlaces places = ReadyFilePlaces(true, &error);
    if (!error.isEmpty())
        PrintErr(error + u'\n');
    return places.database;
}

QChar RunOptions::decimalSeparator() const {
    return csv ? QChar(u'.') : QLocale::system().decimalPoint().at(0);
}

RunSettings RunOptions::settings() const {
    RunSettings s;
    s.k = k;
    s.threshold = threshold;
    s.sortSlot = GetSortColumn(sort);
    s.sortDirection = GetSortDirection(order);
    s.workers = workers;
    s.walk = fullWalk ? SetWalk::Full : SetWalk::Auto;
    s.decimalSeparator = decimalSeparator();
    return s;
}

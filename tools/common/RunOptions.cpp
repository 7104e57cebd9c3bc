#include "tools/common/RunOptions.h"

#include "application/FilePlaces.h"
#include "application/NumberInput.h"

#include <QLocale>
#include <algorithm>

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
           "  --workers    worker threads (default: logical processors, at most 8; never more than "
           "64)\n"
           "  --full-walk  visit every set instead of skipping what bounds rule out (same rows)\n";
}

bool RunOptions::take(const ToolOption& option) {
    const QString& name = option.name;
    const QString& value = option.value;
    if (name == QLatin1String("--full-walk")) {
        inputs.walk = SetWalk::Full;
    } else if (name == QLatin1String("--db")) {
        db = value;
    } else if (name == QLatin1String("--format")) {
        if (value != QLatin1String("table") && value != QLatin1String("csv"))
            throw UsageError{QStringLiteral("Định dạng phải là table hoặc csv: %1").arg(value)};
        csv = value == QLatin1String("csv");
    } else if (name == QLatin1String("--days")) {
        inputs.SoNgayThongKe = TrimControl(value);
    } else if (name == QLatin1String("--k")) {
        inputs.SoLoTren1Bo = TrimControl(value);
    } else if (name == QLatin1String("--threshold")) {
        inputs.SoNhayXacDinhTrung = TrimControl(value);
    } else if (name == QLatin1String("--sort")) {
        inputs.KieuThongKe = ReadInt(value);
    } else if (name == QLatin1String("--order")) {
        inputs.SapXep = ReadInt(value);
    } else if (name == QLatin1String("--workers")) {
        workers = ReadInt(value);
    } else {
        return false;
    }
    return true;
}

void RunOptions::check() {
    inputs.workers = workers;
    inputs.decimalSeparator = decimalSeparator();
    RunInputCheck checked = CheckRunInputs(inputs);
    if (!checked.request)
        throw UsageError{checked.message};
    if (workers < 0)
        throw UsageError{QStringLiteral("Số luồng không được âm!")};
    workers = std::min(workers, kMaxToolWorkers);
    inputs.workers = workers;
    checked.request->settings.workers = workers;
    m_request = *checked.request;
}

RunInputs RunOptions::DefaultInputs() {
    RunInputs defaults;
    defaults.NgayThongKe = TodayDayNumber();
    return defaults;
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

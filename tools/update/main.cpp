// kqxs-update: brings the results file up to date without a window, for use
// from a scheduler. Reads and writes KQXSUpdater.ini and KQXSUpdater.log where
// the program keeps them (FilePlaces), like the program.
//
// Progress and a completed update's summary go to stdout; a failed update,
// the days not stored with their reasons and a settings file that cannot be
// read go to stderr. The update side's debug lines only with KQXS_DEBUG set.
// Exit status (the programs' one table): 0 when every day of the range is
// stored or known to have no draw; 1 otherwise (the days not stored are
// listed with their reasons, or one line says the results file cannot be
// read); 2 for a refused command line or a range after the latest published
// draw or before 2005-01-01; 3 for a missing results file; 4 when Ctrl+C
// cancelled the update.

#include "application/FilePlaces.h"
#include "application/RunStatusText.h"
#include "core/KQXSDatabase.h"
#include "core/NgayText.h"
#include "tools/common/ToolMain.h"
#include "update/TKQXSAutoUpdater.h"
#include "update/UpdateLog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>
#include <optional>

namespace {

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

// The command line and what it says.
class UpdateOptions {
public:
    // Throws UsageError for a refused command line, --help and --version.
    void parse(const QStringList& arguments);

    std::optional<std::pair<DayNumber, DayNumber>> range;
    bool verify = false;
    TKQXSAutoUpdater::Environment environment;
    QString database; // empty: where the program keeps it
};

void UpdateOptions::parse(const QStringList& arguments) {
    ProgramCommandLine line(
        QStringLiteral("kqxs-update"),
        QStringLiteral("Lấy các ngày còn thiếu từ các trang kết quả vào file kết quả, không cần "
                       "cửa sổ (cho bộ hẹn giờ). Tiến trình và kết quả ra đầu ra chuẩn; lỗi và "
                       "các ngày chưa lưu được ra đầu ra lỗi."),
        {QStringLiteral("kqxs-update\nLấy các ngày còn thiếu đến kỳ quay mới nhất."),
         QStringLiteral("kqxs-update --from 2026-08-01 --to 2026-08-31\nLấy các ngày còn "
                        "thiếu của tháng 8/2026."),
         QStringLiteral("kqxs-update --from 2026-08-01 --to 2026-08-31 --verify\nHỏi lại cả "
                        "các ngày đã lưu của tháng và sửa ngày sai.")});
    const QCommandLineOption db{
        "db", QStringLiteral("File kết quả (mặc định: KQXS.db của chương trình)."), "PATH"};
    const QCommandLineOption from{"from", QStringLiteral("Ngày đầu của khoảng cần lấy."),
                                  "YYYY-MM-DD"};
    const QCommandLineOption to{"to", QStringLiteral("Ngày cuối của khoảng cần lấy."),
                                "YYYY-MM-DD"};
    const QCommandLineOption verifyOption{
        "verify", QStringLiteral("Hỏi lại cả những ngày đã lưu trong khoảng; ngày nào các nguồn "
                                 "nay cùng cho giải khác thì được thay.")};
    const QCommandLineOption busy{
        "busy-timeout",
        QStringLiteral("Thời gian chờ khi chương trình khác đang khóa file kết quả, tính bằng "
                       "mili giây (mặc định 10000)."),
        "MS"};
    for (const QCommandLineOption* option : {&db, &from, &to, &verifyOption, &busy})
        line.add(*option);
    line.parse(arguments);
    if (!line.positional().isEmpty())
        line.refuse(QStringLiteral("tham số thừa: %1").arg(line.positional().first()));
    if (line.isSet(from) != line.isSet(to))
        line.refuse(QStringLiteral("--from và --to phải đi cùng nhau"));
    if (line.isSet(from)) {
        const DayNumber first = ParseNgayText(line.value(from));
        const DayNumber last = ParseNgayText(line.value(to));
        if (first == 0 || last == 0)
            line.refuse(QStringLiteral("ngày viết dạng YYYY-MM-DD, không phải \"%1\"")
                            .arg(first == 0 ? line.value(from) : line.value(to)));
        if (first > last)
            line.refuse(
                QStringLiteral("--from %1 sau --to %2").arg(line.value(from), line.value(to)));
        range.emplace(first, last);
    }
    verify = line.isSet(verifyOption);
    if (verify && !range)
        line.refuse(QStringLiteral("--verify cần --from và --to"));
    if (line.isSet(busy)) {
        bool ok = false;
        environment.dao.busyTimeoutMs = line.value(busy).trimmed().toInt(&ok);
        if (!ok || environment.dao.busyTimeoutMs < 0)
            line.refuse(QStringLiteral("--busy-timeout nhận số mili giây, không phải \"%1\"")
                            .arg(line.value(busy)));
    }
    database = line.value(db);
}

int Update(UpdateOptions& options) {
    // The settings and the log follow the rule even with --db.
    QString placesError;
    const FilePlaces places = ReadyFilePlaces(options.database.isEmpty(), &placesError);
    if (!placesError.isEmpty())
        err() << "kqxs-update: " << placesError << Qt::endl;
    const QString databasePath = options.database.isEmpty() ? places.database : options.database;
    options.environment.configFile = places.settings;
    options.environment.logFile = places.log;
    if (!QFileInfo(databasePath).isFile()) {
        err() << "kqxs-update: không tìm thấy file " << databasePath << Qt::endl;
        return kExitFileMissing;
    }

    const auto& range = options.range;
    std::optional<bool> succeeded;
    std::vector<std::pair<DayNumber, QString>> notStored;
    {
        TKQXSAutoUpdater updater(databasePath, options.environment);
        // The run goes on with the defaults, but the user learns why the
        // values written there are not used.
        if (const QString problem =
                RunStatusText::SettingsProblemText(places.settings, updater.SettingsReadError());
            !problem.isEmpty())
            err() << "kqxs-update: " << problem << Qt::endl;
        // Days after the latest published draw, or before the history the
        // program keeps, are never fetched.
        if (range)
            if (const QString problem = updater.RangeProblem(range->first, range->second);
                !problem.isEmpty())
                throw UsageError{QStringLiteral("khoảng ngày bị từ chối: ") + problem};
        updater.setOnProgress([](DayNumber date, int processed, int total, const QString& message) {
            out() << "[" << processed << "/" << total << "] ";
            if (date != 0)
                out() << FormatNgayText(date) << " ";
            out() << message << Qt::endl;
        });
        // The outcome goes where a scheduler looks for it: a failure on stderr.
        updater.setOnComplete([&succeeded](bool success, int count, const QString& message) {
            QTextStream& stream = success ? out() : err();
            stream << (success ? "Xong: " : "Thất bại: ") << message << " (" << count << " ngày)"
                   << Qt::endl;
            succeeded = success;
            QCoreApplication::exit(0);
        });
        if (range && options.verify)
            updater.VerifyDateRange(range->first, range->second);
        else if (range)
            updater.UpdateDateRange(range->first, range->second);
        else
            updater.UpdateMissingDates();
        // With nothing to do the completion has already run. Ctrl+C cancels
        // the update: the days stored so far stay stored.
        if (!succeeded) {
            CatchInterrupt();
            QTimer interruptCheck;
            QObject::connect(&interruptCheck, &QTimer::timeout, [&] {
                if (!Interrupted())
                    return;
                interruptCheck.stop();
                updater.CancelUpdate();
                QCoreApplication::exit(0);
            });
            interruptCheck.start(100);
            QCoreApplication::exec();
            ReleaseInterrupt();
        }
        if (Interrupted()) {
            err() << "Đã dừng theo Ctrl+C; các ngày đã lưu vẫn được giữ." << Qt::endl;
            return kExitInterrupted;
        }
        for (DayNumber day : updater.DaysNotStored())
            notStored.emplace_back(day, updater.NotStoredReason(day));
        for (const QString& mended : updater.MendedDays())
            out() << "Đã sửa: " << mended << Qt::endl;
    }
    // A completed update may still have left days out (refused pages, failed
    // writes, sources down): only a range that is whole counts as success.
    for (const auto& [day, reason] : notStored) {
        err() << "Chưa lưu: " << FormatNgayText(day);
        if (!reason.isEmpty())
            err() << " (" << reason << ")";
        err() << Qt::endl;
    }
    return succeeded.value_or(false) && notStored.empty() ? kExitDone : kExitFailed;
}

} // namespace

int main(int argc, char** argv) {
    // The terminal gets the tool's own lines; the update side's debug lines
    // go to KQXSUpdater.log, and to the terminal only with KQXS_DEBUG set.
    ShowDebugLinesOnlyWhenAsked();
    UpdateOptions options;
    return RunToolMain(argc, argv,
                       {.program = QStringLiteral("kqxs-update"),
                        .parse =
                            [&](const QStringList& arguments) {
                                QCoreApplication::setApplicationName(QStringLiteral("kqxs-update"));
                                options.parse(arguments);
                            },
                        .run = [&] { return Update(options); }});
}

#include "tools/common/ToolMain.h"

#include "core/DrawStore.h"
#include "core/KqxsError.h"
#include "tools/common/ToolSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Exit(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

// The results file's days, or the exit status that says why there are none.
int LoadAndRun(const ToolProgram& program, const QString& database) {
    // A missing results file is not a shortage of days: it has a status of its
    // own, and the message names the path that was tried.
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
    try {
        return program.run(store);
    } catch (const std::exception& e) {
        PrintErr(QStringLiteral("Lỗi khởi tạo: ") + ErrorMessage(e) + u'\n');
        return 1;
    }
}

} // namespace

void RunToolProgram(int argc, char** argv, const ToolProgram& program) {
    PrefaultHeap();
    QCoreApplication app(argc, argv);
    QString database;
    try {
        database = program.parse(QCoreApplication::arguments()).databasePath();
    } catch (const UsageError& e) {
        Exit(ReportUsage(e, program.usage, RunOptions::usage()));
    }
    // From here on Ctrl+C stops the program's work (or keeps it from starting)
    // and what was done so far is printed.
    CatchInterrupt();
    Exit(LoadAndRun(program, database));
}

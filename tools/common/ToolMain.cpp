#include "tools/common/ToolMain.h"

#include "core/DrawStore.h"
#include "core/KqxsError.h"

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

int ParseAndRun(const ToolMain& tool) {
    try {
        tool.parse(QCoreApplication::arguments());
        return tool.run();
    } catch (const UsageError& e) {
        return tool.refuse(e);
    } catch (const std::exception& e) {
        PrintErr(tool.failurePrefix + ErrorMessage(e) + u'\n');
        return 1;
    }
}

// The results file's days, or the exit status that says why there are none.
// Once the program has run, the process ends here with its days still loaded:
// giving thousands of rows back to the heap one by one would take longer than
// a small run itself.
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
    Exit(program.run(store));
}

} // namespace

int RunToolMain(int argc, char** argv, const ToolMain& tool) {
    QCoreApplication app(argc, argv);
    const int status = ParseAndRun(tool);
    if (tool.quickExit)
        Exit(status);
    return status;
}

void RunToolProgram(int argc, char** argv, const ToolProgram& program) {
    PrefaultHeap();
    QString database;
    ToolMain tool;
    tool.parse = [&](const QStringList& arguments) {
        database = program.parse(arguments).databasePath();
    };
    tool.refuse = [&](const UsageError& error) {
        return ReportUsage(error, program.usage, RunOptions::usage());
    };
    tool.run = [&] {
        // From here on Ctrl+C stops the program's work (or keeps it from
        // starting) and what was done so far is printed.
        CatchInterrupt();
        return LoadAndRun(program, database);
    };
    tool.failurePrefix = QStringLiteral("Lỗi khởi tạo: ");
    tool.quickExit = true;
    RunToolMain(argc, argv, tool);
    std::abort(); // not reached: a quick exit ends the process
}

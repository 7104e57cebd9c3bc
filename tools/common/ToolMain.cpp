#include "tools/common/ToolMain.h"

#include "core/DrawStore.h"
#include "core/KqxsError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Flushes stdout; output that could not be written all is a failure, told
// on stderr.
int CheckedOutput(const QString& program, int status) {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    const int error = errno;
    PrintErr(QStringLiteral("%1: không ghi được kết quả ra đầu ra chuẩn (%2)\n")
                 .arg(program, QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO))));
    return kExitFailed;
}

[[noreturn]] void Exit(const QString& program, int status) {
    status = CheckedOutput(program, status);
    std::fflush(stderr);
    std::_Exit(status);
}

int ParseAndRun(const ToolMain& tool) {
    try {
        tool.parse(QCoreApplication::arguments());
        return tool.run();
    } catch (const UsageError& e) {
        if (!e.message.isEmpty())
            PrintErr(RefusalText(tool.program, e.message));
        else
            PrintOut(e.printed);
        return e.status();
    } catch (const std::exception& e) {
        PrintErr(tool.program + QStringLiteral(": ") + ErrorMessage(e) + u'\n');
        return kExitFailed;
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
        PrintErr(QStringLiteral("%1: không tìm thấy file %2\n").arg(program.program, database));
        return kExitFileMissing;
    }
    StderrMessageSink messages;
    DrawStore store(messages, database);
    store.ConnectDatabase();
    if (!store.isConnected())
        return kExitFileMissing;
    store.LoadKQXSData();
    int status = program.run(store);
    if (status == kExitDone && Interrupted())
        status = kExitInterrupted;
    Exit(program.program, status);
}

} // namespace

int RunToolMain(int argc, char** argv, const ToolMain& tool) {
    QCoreApplication app(argc, argv);
    const int status = ParseAndRun(tool);
    if (tool.quickExit)
        Exit(tool.program, status);
    return CheckedOutput(tool.program, status);
}

void RunToolProgram(int argc, char** argv, const ToolProgram& program) {
    PrefaultHeap();
    QString database;
    ToolMain tool;
    tool.program = program.program;
    tool.parse = [&](const QStringList& arguments) {
        database = program.parse(arguments).databasePath();
    };
    tool.run = [&] {
        // From here on Ctrl+C stops the program's work (or keeps it from
        // starting) and what was done so far is printed.
        CatchInterrupt();
        return LoadAndRun(program, database);
    };
    tool.quickExit = true;
    RunToolMain(argc, argv, tool);
    std::abort(); // not reached: a quick exit ends the process
}

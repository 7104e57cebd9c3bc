#pragma once

#include "tools/common/RunOptions.h"
#include "tools/common/ToolSupport.h"

#include <QString>
#include <QStringList>
#include <functional>

class DrawStore;

// What a command-line program brings to the one skeleton of its `main`.
struct ToolMain {
    // The program's name as the user types it, for its messages.
    QString program;
    // Reads the command line (QCoreApplication::arguments(), the program's
    // name first) into the program's options; throws UsageError for a refused
    // command line or for --help and --version.
    std::function<void(const QStringList& arguments)> parse;
    // The program's work; returns the exit status. A UsageError it throws (a
    // value it cannot use) is refused like the command line; any other
    // exception ends the program with kExitFailed and its message.
    std::function<int()> run;
    // Ends the process as soon as the output is flushed, without tearing down
    // what the work built (a long history's day texts, one by one).
    bool quickExit = false;
};

// The whole of a command-line program's `main`: the application object, the
// command line, the work and its exit status. Output that cannot be written
// (a full disk, a closed pipe) ends the program with kExitFailed and a message.
int RunToolMain(int argc, char** argv, const ToolMain& tool);

// What a statistics program (kqxs-thongke, kqxs-kiemdinh) brings to the shared
// start and end of its `main`.
struct ToolProgram {
    QString program;
    // Reads the command line into the program's options and hands back their
    // run options; throws UsageError as ToolMain::parse does.
    std::function<const RunOptions&(const QStringList& arguments)> parse;
    // The program's own work on the loaded results file; returns the exit
    // status. An exception ends the program with kExitFailed and its message.
    std::function<int(DrawStore& store)> run;
};

// A statistics program on the skeleton: the heap grown for a long history,
// the command line, Ctrl+C caught from then on, the results file of --db or of
// the file-places rule (kExitFileMissing when it is not there or does not
// open), its days loaded, then `program.run`; a run that Ctrl+C cut short ends
// with kExitInterrupted. Never returns: the process ends with the status once
// the output is flushed.
[[noreturn]] void RunToolProgram(int argc, char** argv, const ToolProgram& program);

#pragma once

#include "tools/common/RunOptions.h"

#include <QStringList>
#include <functional>

class DrawStore;

// What a statistics program (kqxs-thongke, kqxs-kiemdinh) brings to the shared
// start and end of its `main`.
struct ToolProgram {
    // The program's usage lines; the run options' lines follow them.
    const char* usage = "";
    // Reads the command line into the program's options and hands back their
    // run options; throws UsageError for a refused command line.
    std::function<const RunOptions&(const QStringList& arguments)> parse;
    // The program's own work on the loaded results file; returns the exit
    // status. An exception ends the program with status 1 and its message.
    std::function<int(DrawStore& store)> run;
};

// The whole of a statistics program's `main`: the heap grown for a long
// history, the application object, the command line (the usage text and
// status 2 when refused, status 0 for --help), Ctrl+C caught from then on, the
// results file of --db or of the file-places rule (status 4 when it is not
// there or does not open), its days loaded, then `program.run`. Never returns:
// once the output is flushed the process ends with run's status, since
// tearing down every loaded day text one by one would only delay the exit.
[[noreturn]] void RunToolProgram(int argc, char** argv, const ToolProgram& program);

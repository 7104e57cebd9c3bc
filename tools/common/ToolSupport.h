#pragma once

#include "core/MessageSink.h"
#include "core/NgayText.h"

#include <QString>
#include <QStringList>
#include <vector>

// Exit statuses of the statistics programs beside 0 (done) and 1 (failed).
inline constexpr int kExitUsage = 2;      // a refused command line
inline constexpr int kExitTooFewDays = 3; // not enough usable days to run on
inline constexpr int kExitNoDatabase = 4; // the results file is not there
// More worker threads than this only cost memory and start-up time.
inline constexpr int kMaxToolWorkers = 64;

void PrintOut(const QString& text); // UTF-8 to stdout
void PrintErr(const QString& text); // UTF-8 to stderr

// User-facing messages of the shared components go to stderr, one per line.
class StderrMessageSink : public MessageSink {
public:
    void showMessage(const QString& text) override { PrintErr(text + u'\n'); }
};

// A refused command line: the message, then the usage text and exit status 2.
// An empty message asks for the usage text alone (--help), and exit status 0.
struct UsageError {
    QString message;
};

// One option of a command line: its name, its value (empty for a flag) and the
// argument as typed.
struct ToolOption {
    QString name;
    QString value;
    QString argument;
};

// Splits the arguments after the program name into options: "--name value" or
// "--name=value" for the names in `valued`, a bare "--name" for those in `flags`.
// Throws UsageError for --help or -h (empty message), an unknown option, a flag
// given a value, or a missing value.
std::vector<ToolOption> SplitOptions(const QStringList& args, const QStringList& valued,
                                     const QStringList& flags);
// A whole number, or UsageError with the window's message for a bad input.
int ReadInt(const QString& text);
// A day as YYYY-MM-DD, or UsageError.
DayNumber ReadDay(const QString& text);

// RFC 4180: a field with a comma, a quote or a line break is quoted, its quotes
// doubled.
QString CsvField(const QString& field);
// Lines of cells as a table with a trailing line break: columns two blanks
// apart, the column leftColumn padded on the right (text that reads left to
// right), the others on the left so that numbers line up.
QString AlignedTable(const std::vector<QStringList>& lines, int leftColumn);

// Grows the heap once, populated, before a long history is loaded (see the
// definition for why).
void PrefaultHeap();

// Ctrl+C: CatchInterrupt makes the first one only set a flag that Interrupted
// reads (a second one ends the program at once); ReleaseInterrupt restores the
// default.
void CatchInterrupt();
bool Interrupted();
void ReleaseInterrupt();

// What a refused command line gets: for --help the usage text (head, then the
// lines of the shared options) on stdout and status 0; otherwise the message and
// the usage text on stderr and kExitUsage.
int ReportUsage(const UsageError& error, const char* usageHead, const char* sharedUsage);
// The same for a program whose usage is one line, which is all a refused
// command line gets: on stdout and status 0 for --help, on stderr and
// kExitUsage otherwise.
int ReportUsageLine(const UsageError& error, const char* usageLine);

#pragma once

#include "application/CommandLine.h"
#include "core/MessageSink.h"
#include "core/NgayText.h"

#include <QString>
#include <QStringList>
#include <vector>

// More worker threads than this only cost memory and start-up time.
inline constexpr int kMaxToolWorkers = 64;

void PrintOut(const QString& text);       // UTF-8 to stdout
void PrintErr(const QString& text);       // UTF-8 to stderr
void PrintBytes(const QByteArray& bytes); // as they are, to stdout

// User-facing messages of the shared components go to stderr, one per line.
class StderrMessageSink : public MessageSink {
public:
    void showMessage(const QString& text) override { PrintErr(text + u'\n'); }
};

// A refused command line or value (the message), or one answered at once.
using UsageError = CommandLineEnd;

// A whole number, or UsageError naming the option and the value given.
int ReadInt(const QString& text, const QString& option);
// A day as YYYY-MM-DD, or UsageError.
DayNumber ReadDay(const QString& text);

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

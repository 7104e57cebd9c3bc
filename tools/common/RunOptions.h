#pragma once

#include "application/RunRequest.h"
#include "engine/StatisticRun.h"
#include "tools/common/ToolSupport.h"

#include <QChar>
#include <QStringList>

// What the statistics programs share on their command line: the results file,
// the output format, and the inputs of a run as the window has them, with their
// defaults and the window's checks (CheckRunInputs).
struct RunOptions {
    QString db; // empty: the KQXS.db of the file-places rule (databasePath())
    bool csv = false;
    // The run's inputs as typed (blanks around them dropped, as a shell user
    // expects); the chosen day starts at today.
    RunInputs inputs = DefaultInputs();
    int workers = 0;

    // The option names that take a value, and the flags.
    static const QStringList& valuedNames();
    static const QStringList& flagNames();
    // The usage lines of these options.
    static const char* usage();

    // Takes the option when it is one of these; throws UsageError for a bad value.
    bool take(const ToolOption& option);
    // The window's checks, in its order; throws UsageError with the first
    // fault's message. On success request() holds the run.
    void check();
    const RunRequest& request() const { return m_request; }
    int days() const { return m_request.dayCount; }
    RunSettings settings() const { return m_request.settings; }
    QString databasePath() const;
    QChar decimalSeparator() const;

private:
    static RunInputs DefaultInputs();
    RunRequest m_request;
};

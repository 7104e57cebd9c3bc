#pragma once

#include "StatisticRun.h"
#include "ToolSupport.h"

#include <QChar>
#include <QStringList>

// What the statistics programs share on their command line: the results file,
// the output format, and the inputs of a run as the window has them, with their
// defaults and the window's checks.
struct RunOptions {
    QString db; // empty: the KQXS.db of the file-places rule (databasePath())
    bool csv = false;
    int days = 30;
    int k = 4;
    int threshold = 1;
    int sort = 0;  // cbbKieuThongKe index
    int order = 0; // cbbSapXep index
    int workers = 0;
    bool fullWalk = false;

    // The option names that take a value, and the flags.
    static const QStringList& valuedNames();
    static const QStringList& flagNames();
    // The usage lines of these options.
    static const char* usage();

    // Takes the option when it is one of these; throws UsageError for a bad value.
    bool take(const ToolOption& option);
    // The window's checks, in its order, where they apply; throws UsageError.
    void check() const;
    QString databasePath() const;
    // The run's settings; numbers in csv carry "." whatever the locale.
    RunSettings settings() const;
    QChar decimalSeparator() const;

private:
    int* numberOption(const QString& name);
};

#pragma once

#include <QString>
#include <QStringList>

// Collects every line of the update side's debug output (category
// "kqxs.update") and of plain qDebug, so tests can read what was logged.
// Set KQXS_TEST_LOG=1 to also see the lines on stderr.
namespace LogCapture {
void install();
void clear();
QStringList lines();
bool contains(const QString& line);
int count(const QString& line);
// Lines that start with the prefix.
QStringList startingWith(const QString& prefix);
} // namespace LogCapture

/*
 * Swaps in a Qt message handler that keeps debug messages in a list and passes every other
 * severity to the handler it replaced. Logging threads and test queries share the list under one
 * mutex. The queries search a copy, so they hold no lock while matching.
 */
#include "tests/update/LogCapture.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
std::mutex g_lock;
QStringList g_lines;
QtMessageHandler g_previous = nullptr;
bool g_echo = false;

void handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtDebugMsg) {
        std::lock_guard<std::mutex> guard(g_lock);
        g_lines.append(text);
        if (g_echo)
            std::fprintf(stderr, "%s\n", qPrintable(text));
        return;
    }
    if (g_previous)
        g_previous(type, context, text);
}
} // namespace

namespace LogCapture {

void install() {
    g_echo = qEnvironmentVariableIntValue("KQXS_TEST_LOG") != 0;
    // Install once: a second call would get this same handler back as the previous one, and the
    // next warning would call itself without end.
    g_previous = qInstallMessageHandler(handler);
}

void clear() {
    std::lock_guard<std::mutex> guard(g_lock);
    g_lines.clear();
}

QStringList lines() {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_lines;
}

bool contains(const QString& line) {
    return lines().contains(line);
}

int count(const QString& line) {
    return static_cast<int>(lines().count(line));
}

QStringList startingWith(const QString& prefix) {
    QStringList found;
    for (const QString& line : lines())
        if (line.startsWith(prefix))
            found.append(line);
    return found;
}

} // namespace LogCapture

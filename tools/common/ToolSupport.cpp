#include "tools/common/ToolSupport.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>

void PrintOut(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

void PrintBytes(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

void PrintErr(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

int ReadInt(const QString& text, const QString& option) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw UsageError{
            QStringLiteral("%1 cần một số nguyên, không phải \"%2\"").arg(option, text)};
    return value;
}

DayNumber ReadDay(const QString& text) {
    const DayNumber day = ParseNgayText(text);
    if (day == 0 || text.trimmed().size() != 10)
        throw UsageError{QStringLiteral("Ngày không hợp lệ (cần YYYY-MM-DD): %1").arg(text)};
    return day;
}

QString AlignedTable(const std::vector<QStringList>& lines, int leftColumn) {
    std::vector<qsizetype> widths;
    for (const QStringList& line : lines) {
        widths.resize(std::max<std::size_t>(widths.size(), static_cast<std::size_t>(line.size())));
        for (qsizetype c = 0; c < line.size(); ++c)
            widths[c] = std::max(widths[c], line[c].size());
    }
    QString out;
    for (const QStringList& line : lines) {
        for (qsizetype c = 0; c < line.size(); ++c) {
            if (c > 0)
                out += QStringLiteral("  ");
            // A last column read left to right needs no padding.
            if (c != leftColumn)
                out += line[c].rightJustified(widths[c]);
            else if (c + 1 < line.size())
                out += line[c].leftJustified(widths[c]);
            else
                out += line[c];
        }
        out += u'\n';
    }
    return out;
}

// Loading a long history touches some 15 MB of small heap blocks. Faulting
// those pages in one at a time costs more than the whole k = 4 evaluation on
// a virtual machine, so the heap is grown and populated in one call up front
// and kept: small allocations then land on pages that are already there.
void PrefaultHeap() {
    constexpr size_t kHeap = 24u << 20;
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
    void* block = std::malloc(kHeap);
    if (!block)
        return;
#ifdef MADV_POPULATE_WRITE
    const uintptr_t page = 4096;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + kHeap) & ~(page - 1);
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
    std::free(block);
}

namespace {

// The one flag a signal handler may set; a program has one Ctrl+C.
std::atomic<bool> g_interrupted{false};

extern "C" void OnInterrupt(int) {
    g_interrupted.store(true);
    // A second Ctrl+C ends the program at once.
    std::signal(SIGINT, SIG_DFL);
}

} // namespace

void CatchInterrupt() {
    std::signal(SIGINT, OnInterrupt);
}

bool Interrupted() {
    return g_interrupted.load();
}

void ReleaseInterrupt() {
    std::signal(SIGINT, SIG_DFL);
}

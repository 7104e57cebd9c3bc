/*
 * Words the result grid's column tips, the message after saving rows and the sentence on a row's
 * chance figure. The column tips take their measure names from KieuThongKeItems, matched through
 * GetSortColumn, so list and grid use the same names. The functions keep no state and depend only
 * on their arguments and constant tables.
 */
#include "application/ResultGridText.h"

#include "application/ChanceText.h"
#include "application/KiemDinhText.h"
#include "core/NumberText.h"
#include "engine/ChanceRun.h"
#include "engine/ResultSlot.h"
#include "engine/SetMeasures.h"
#include "engine/SortOrder.h"

#include <QDir>
#include <algorithm>
#include <iterator>

namespace {
// By column: what the column counts over the run's days.
const char* const kWhat[] = {
    "thứ tự của bộ trong bảng",
    "các lô của bộ",
    "số ngày bộ về (đủ số nháy xác định trúng)",
    "số ngày bộ không về",
    "phần trăm số ngày bộ về",
    "tổng số nháy của các lô trong bộ",
    "số ngày trung bình giữa hai lần bộ về",
    "chuỗi ngày về liên tiếp dài nhất",
    "số ngày về liên tiếp tính đến ngày cuối",
    "chuỗi ngày không về liên tiếp dài nhất",
    "số ngày không về tính đến ngày cuối",
    "số ngày còn lại đến chuỗi không về dài nhất (Max Gan − Đang Gan)",
    "phần lần thử ngẫu nhiên có bộ cùng hạng tốt bằng hoặc hơn bộ này",
};
} // namespace

QString ResultColumnTip(int column) {
    // The table is indexed by column, so its entries must stay in slot order with the chance
    // column last.
    if (column < 0 || column >= int(std::size(kWhat)))
        return {};
    QString tip = QString::fromUtf8(kWhat[column]);
    const QStringList& measures = KieuThongKeItems();
    for (int item = 0; item < measures.size(); ++item)
        if (SlotIndex(GetSortColumn(item)) == column)
            return measures[item] + QStringLiteral(": ") + tip;
    // No measure ranks by this column, so the description stands alone and its lower-case start is
    // raised.
    tip[0] = tip[0].toUpper();
    return tip;
}

QString SavedRowsText(int rows, const QString& path, const QLocale& locale, int maxChars) {
    QString shown = QDir::toNativeSeparators(path);
    if (shown.size() > maxChars) {
        const QChar separator = QDir::separator();
        // With 80 characters and a limit of 60 the search for a separator starts at 21. One found
        // at 25 leaves a tail of 55, or 56 characters with the "…".
        const qsizetype name = shown.lastIndexOf(separator);
        // The tail that fits after "…", begun at a folder's start.
        qsizetype cut = shown.indexOf(separator, shown.size() - (maxChars - 1));
        // No separator in the tail means the file name alone is too long for it; it is then kept
        // whole, even past the limit.
        if (cut < 0 || cut > name)
            cut = name;
        // A long name without any folder leaves the cut at -1, which is raised to 0 to show all of
        // it.
        shown = QStringLiteral("…") + shown.mid(std::max<qsizetype>(cut, 0));
    }
    // Both texts go in with one arg call, so a "%1" inside a folder name is not taken for a
    // marker.
    return QStringLiteral("Đã lưu %1 dòng vào %2").arg(FormatGrouped(rows, locale), shown);
}

QString ChanceRowSentence(const QString& set, int rank, int64_t count, int64_t histories,
                          const QLocale& locale) {
    // Rank 1 reads "đứng đầu" and has no bracket after the set; any other rank appears twice,
    // after the set and in the comparison.
    const bool first = rank == 1;
    const QString place = FormatGrouped(rank, locale);
    return QStringLiteral("Bộ %1%2: %3 trong %4 lần thử ngẫu nhiên có bộ %5 tốt bằng hoặc hơn — "
                          "%6.")
        .arg(set, first ? QString() : QStringLiteral(" (hạng %1 của lần chạy)").arg(place),
             ChanceShareText(count, histories, DecimalSeparator(locale)),
             FormatGrouped(histories, locale),
             first ? QStringLiteral("đứng đầu") : QStringLiteral("hạng %1").arg(place),
             RarelyChance(count, histories) ? QStringLiteral("hiếm khi ngẫu nhiên")
                                            : QStringLiteral("không khác ngẫu nhiên"));
}

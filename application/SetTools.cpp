/*
 * Splits comma-separated memo text into numbers 0..99, then filters, sorts or scores them against
 * stored draws. SortLo and CheckHits share one path: MemoPieces cuts the text and MemoLo turns
 * each piece into a number, with -1 meaning "skip this piece". CheckHits fills a result that
 * HitCaption words for the window. Nothing is kept between calls.
 */
#include "application/SetTools.h"

#include "application/NumberInput.h"

#include <algorithm>
#include <array>

QStringList MemoPieces(const QString& memo) {
    QString text = TrimControl(memo);
    // Spaces inside a piece go too, so "1 2,3" becomes the pieces "12" and "3".
    text.remove(u' ');
    // Splitting an empty text would give one empty piece, and the memo would then count as holding
    // one lô.
    if (text.isEmpty())
        return {};
    return text.split(u',');
}

QStringList FilterLo(const QStringList& setTexts, int count) {
    QStringList collected;
    if (count <= 0)
        return collected;
    for (const QString& setText : setTexts) {
        if (setText.trimmed().isEmpty())
            continue;
        for (const QString& piece : setText.split(u',')) {
            const QString lo = piece.trimmed();
            // Keeps the order of first meeting: the sets "01,02" and "02,03" with a count of 3
            // give 01, 02, 03.
            if (lo.size() != 2 || collected.contains(lo))
                continue;
            collected.append(lo);
            if (collected.size() >= count)
                return collected;
        }
    }
    return collected;
}

namespace {
// A lô written in the memo: an integer 0..99 after trimming.
int MemoLo(const QString& piece) {
    const QString text = piece.trimmed();
    if (text.isEmpty())
        return -1;
    const std::optional<int> value = ReadInteger(text);
    return value && *value >= 0 && *value <= 99 ? *value : -1;
}

// The lô of a prize: its last two characters, or the whole text when it is
// shorter, so that a one-character text "7" is the lô 07.
int PrizeLo(const QString& prize) {
    const std::optional<int> value = ReadInteger(prize.right(2));
    return value && *value >= 0 && *value <= 99 ? *value : -1;
}
} // namespace

LoSortResult SortLo(const QString& memo) {
    // Told apart from a memo that has pieces but no usable number: "," passes this test and ends
    // as NoValidNumber.
    if (TrimControl(memo).isEmpty())
        return {LoSortResult::EmptyMemo, {}};
    std::vector<int> numbers;
    for (const QString& piece : MemoPieces(memo)) {
        const int lo = MemoLo(piece);
        if (lo >= 0)
            numbers.push_back(lo);
    }
    if (numbers.empty())
        return {LoSortResult::NoValidNumber, {}};
    std::sort(numbers.begin(), numbers.end());
    QStringList texts;
    // Pads to two digits, so 7 is written "07".
    for (int lo : numbers)
        texts.append(QStringLiteral("%1").arg(lo, 2, 10, QLatin1Char('0')));
    return {LoSortResult::Sorted, texts.join(QStringLiteral(", "))};
}

HitCheckResult CheckHits(const QString& memo, DayNumber day, const std::vector<TKQXSRecord>& days) {
    // One flag per lô, so a lô repeated in the memo does not multiply its hits, though each repeat
    // still counts in pieces.
    std::array<bool, 100> flagged{};
    const QStringList pieces = MemoPieces(memo);
    HitCheckResult result;
    result.pieces = static_cast<int>(pieces.size());
    for (const QString& piece : pieces) {
        const int lo = MemoLo(piece);
        if (lo >= 0)
            flagged[lo] = true;
    }
    const TKQXSRecord* draw = nullptr;
    // Going back from the newest day, the first older date proves the day is absent. This early
    // stop relies on the ascending order of days.
    for (auto it = days.rbegin(); it != days.rend(); ++it) {
        if (it->NgayDate == day) {
            draw = &*it;
            break;
        }
        if (it->NgayDate < day)
            break;
    }
    if (!draw)
        return result;
    result.drawFound = true;
    // Counts by prize: two prizes ending in the same flagged lô add two hits.
    for (const QString& prize : draw->Prizes) {
        if (prize.isEmpty())
            continue;
        const int lo = PrizeLo(prize);
        if (lo >= 0 && flagged[lo])
            ++result.hits;
    }
    return result;
}

// The hit count appears only when a draw was found; otherwise the caption gives just the number of
// pieces.
QString HitCaption(const HitCheckResult& result) {
    if (!result.drawFound)
        return QStringLiteral("Chưa Có Kết Quả, Số Lượng:%1 Lô").arg(result.pieces);
    return QStringLiteral("Số Nháy Trúng: %1/%2 Lô.").arg(result.hits).arg(result.pieces);
}

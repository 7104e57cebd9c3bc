/*
 * Turns the fetch outcomes of one whole update into decisions and message texts, keeping no state
 * between calls. Judge compares the agreed pages by their PrizeKey with the stored days and with
 * each other, so it needs the outcomes of all days at once. HolidayDays feeds BrokenSources, so
 * that a holiday is not held against a source, while NoDrawDays applies a stricter test before a
 * day is remembered as having no draw. The text functions word these results for the log and the
 * completion message.
 */
#include "update/UpdateReview.h"

#include "core/ArchiveReader.h"
#include "update/TKQXSDao.h"
#include "update/TKQXSFetcher.h"

#include <QSet>
#include <QStringList>
#include <algorithm>

namespace UpdateReview {

namespace {

bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

std::vector<DayNumber> NoDrawDays(const std::vector<DayFetchResult>& days,
                                  const std::function<bool(DayNumber)>& stored,
                                  DayNumber notAfter) {
    std::vector<DayNumber> noDraw;
    for (const DayFetchResult& day : days) {
        if (!day.everySourceNotFound() || day.date > notAfter)
            continue;
        // The later day proves that the addresses work. If sources 0, 1 and 2 did not find day 10,
        // and day 12 was stored from 0 and 1, day 10 had no draw; had day 12 been agreed on by a
        // source not asked for day 10, it would prove nothing.
        const bool laterDayStored =
            std::any_of(days.begin(), days.end(), [&](const DayFetchResult& later) {
                // A record alone means only that sources agreed; its page may still have been
                // refused, hence the question to stored().
                return later.date > day.date && later.record && stored(later.date) &&
                       std::all_of(later.agreeingSources.begin(), later.agreeingSources.end(),
                                   [&](int s) { return Contains(day.notFoundSources, s); });
            });
        if (laterDayStored)
            noDraw.push_back(day.date);
    }
    return noDraw;
}

std::vector<bool> HolidayDays(const std::vector<DayFetchResult>& days) {
    // A day looks like one without a draw when no source delivered it and
    // "not found" came from every source asked, or from two of them: the
    // pattern of a holiday, whatever the third one did.
    auto looksLikeHoliday = [](const DayFetchResult& day) {
        return !day.record && (day.everySourceNotFound() || day.notFoundSources.size() >= 2);
    };
    std::vector<DayNumber> candidates;
    for (const DayFetchResult& day : days)
        if (looksLikeHoliday(day))
            candidates.push_back(day.date);
    // The run search below compares neighbours only, and binary_search needs the order too.
    std::sort(candidates.begin(), candidates.end());
    // No break lasts longer than kLongestDrawBreak days: a longer run of such
    // days is sources that do not answer, not a holiday.
    std::vector<DayNumber> holidays;
    for (size_t begin = 0; begin < candidates.size();) {
        size_t end = begin + 1;
        // Equal dates stay in the same run. Days 10, 11 and 13 give two runs, 10 to 11 and 13
        // alone.
        while (end < candidates.size() && candidates[end] <= candidates[end - 1] + 1)
            ++end;
        // Counts calendar days with both ends included: days 10 to 16 give 7 and are kept as a
        // holiday, days 10 to 17 give 8 and are dropped whole.
        const auto run = static_cast<int>(candidates[end - 1] - candidates[begin]) + 1;
        if (run <= kLongestDrawBreak)
            holidays.insert(holidays.end(), candidates.begin() + static_cast<std::ptrdiff_t>(begin),
                            candidates.begin() + static_cast<std::ptrdiff_t>(end));
        begin = end;
    }
    // Parallel to `days`, in the caller's order, so BrokenSources can use one index for both.
    std::vector<bool> holiday;
    for (const DayFetchResult& day : days)
        holiday.push_back(std::binary_search(holidays.begin(), holidays.end(), day.date));
    return holiday;
}

std::vector<int> BrokenSources(const std::vector<DayFetchResult>& days) {
    const std::vector<bool> holiday = HolidayDays(days);
    std::vector<int> broken;
    for (int s = 0; s < TKQXSFetcher::kSourceCount; ++s) {
        int asked = 0;
        int notFound = 0;
        for (size_t i = 0; i < days.size(); ++i) {
            if (holiday[i] || !Contains(days[i].askedSources, s))
                continue;
            ++asked;
            if (Contains(days[i].notFoundSources, s))
                ++notFound;
        }
        // Whole-number arithmetic avoids rounding: 9 of 10 gives 900 >= 900 and counts as broken,
        // 7 of 8 gives 700 < 720 and does not. The minimum also keeps out a source never asked,
        // for which 0 >= 0 would hold.
        if (asked >= kBrokenSourceMinDays && notFound * 100 >= asked * kBrokenSourceNotFoundPercent)
            broken.push_back(s);
    }
    return broken;
}

Verdicts Judge(const std::vector<DayFetchResult>& days, const QSet<DayNumber>& recheck,
               const std::optional<QHash<DayNumber, QString>>& stored) {
    Verdicts verdicts;
    QHash<DayNumber, QString> fetched; // the agreed pages to judge, by day
    QSet<DayNumber> mending;
    for (const DayFetchResult& day : days) {
        if (!day.record)
            continue;
        const QString key = TKQXSDao::PrizeKey(*day.record);
        // Without the stored days no duplicate can be ruled out, so each agreed page is refused
        // with this reason and nothing is confirmed or mended.
        if (!stored) {
            verdicts.refused.insert(
                day.date, QStringLiteral("the stored days could not be read to compare with"));
            continue;
        }
        const auto own = stored->constFind(day.date);
        if (recheck.contains(day.date) && own != stored->cend()) {
            // A confirmed day is not judged further, but its prizes still count among the stored
            // ones and can refuse another day's page.
            if (*own == key) {
                verdicts.confirmed.push_back(day.date);
                continue;
            }
            mending.insert(day.date);
        }
        fetched.insert(day.date, key);
    }
    if (!stored)
        return verdicts;
    // A mend that is refused keeps its day's old prizes, which may in turn
    // refuse another page: judged again until nothing changes.
    for (bool changed = true; changed;) {
        // Ends because another pass follows only when `mending` has shrunk. Example: day A is
        // stored with prizes X and now fetched with Y, and day B is fetched with X. B passes while
        // A is being mended; if Y belongs to stored day C, A is refused, X is A's again, and the
        // next pass refuses B.
        changed = false;
        // Reasons from the previous pass rest on an older set of mends, so each pass builds them
        // anew.
        verdicts.refused.clear();
        QHash<QString, QList<DayNumber>> storedOwners;
        for (auto it = stored->cbegin(); it != stored->cend(); ++it)
            if (!mending.contains(it.key()))
                storedOwners[it.value()].append(it.key());
        QHash<QString, QList<DayNumber>> fetchedOwners;
        for (auto it = fetched.cbegin(); it != fetched.cend(); ++it)
            fetchedOwners[it.value()].append(it.key());
        for (auto it = fetched.cbegin(); it != fetched.cend(); ++it) {
            const DayNumber day = it.key();
            QList<DayNumber> storedOthers = storedOwners.value(it.value());
            // A day must not be refused for equalling itself.
            storedOthers.removeAll(day);
            QList<DayNumber> fetchedOthers = fetchedOwners.value(it.value());
            fetchedOthers.removeAll(day);
            QString problem;
            if (!storedOthers.isEmpty()) {
                // Hash order is arbitrary; sorting makes the message name the earliest day.
                std::sort(storedOthers.begin(), storedOthers.end());
                problem = QStringLiteral("its 27 prizes equal those of the stored day %1")
                              .arg(FormatNgayText(storedOthers.first()));
            } else if (!fetchedOthers.isEmpty()) {
                // Days that share a fetched page are all refused, since nothing tells which of
                // them it belongs to.
                std::sort(fetchedOthers.begin(), fetchedOthers.end());
                QStringList others;
                for (DayNumber other : fetchedOthers)
                    others.append(FormatNgayText(other));
                problem = QStringLiteral("its 27 prizes equal those of %1, fetched in the same "
                                         "update")
                              .arg(others.join(QStringLiteral(", ")));
            }
            if (problem.isEmpty())
                continue;
            verdicts.refused.insert(day, problem);
            // The owners gathered above still leave out this day's old prizes, so another pass is
            // needed.
            if (mending.remove(day))
                changed = true;
        }
    }
    for (DayNumber day : mending)
        verdicts.mended.push_back(day);
    std::sort(verdicts.mended.begin(), verdicts.mended.end());
    std::sort(verdicts.confirmed.begin(), verdicts.confirmed.end());
    return verdicts;
}

QString MendedText(const TKQXSRecord& mended, const QString& oldKey) {
    constexpr int kShown = 3;
    const QStringList old = oldKey.split(QLatin1Char(','));
    QStringList changes;
    int differing = 0;
    for (int p = 0; p < kPrizeCount; ++p) {
        // An old key with fewer parts than prizes gives an empty old value instead of reading past
        // the list.
        const QString before = p < old.size() ? old[p] : QString();
        const QString& after = mended.Prizes[static_cast<size_t>(p)];
        if (before == after)
            continue;
        // Counting goes on past the shown ones so that a fourth difference adds the ellipsis.
        if (++differing <= kShown)
            changes.append(
                QStringLiteral("%1 %2 → %3")
                    .arg(QLatin1String(kPrizeNames[static_cast<size_t>(p)]), before, after));
    }
    if (differing > kShown)
        changes.append(QStringLiteral("…"));
    return QStringLiteral("%1 (%2)").arg(mended.Ngay, changes.join(QStringLiteral(", ")));
}

// `notStored` may be 0 when the update is incomplete only because of a broken source.
QString IncompleteText(int processed, int total, int notStored, const std::vector<int>& broken) {
    QString text = QStringLiteral("Date range update incomplete: %1 of %2 days not stored")
                       .arg(notStored)
                       .arg(total);
    if (!broken.empty())
        text += QStringLiteral(". ") + BrokenSourcesText(broken);
    return text + QStringLiteral(". Processed %1 dates").arg(processed);
}

QString BrokenSourcesText(const std::vector<int>& sources) {
    QStringList names;
    // Sources are numbered from 0 in the code and from 1 in messages.
    for (int s : sources)
        names.append(QString::number(s + 1));
    return QStringLiteral("Source %1 answered \"not found\" for nearly every day with a draw it "
                          "was asked for: check its address")
        .arg(names.join(QStringLiteral(", ")));
}

DayNumber FirstUpdateDay() {
    return ArchiveReader::firstArchiveDay();
}

// Both limits are themselves allowed, and a start too early is reported before an end too late.
QString RangeProblem(DayNumber from, DayNumber to, DayNumber lastDay) {
    if (from < FirstUpdateDay())
        return QStringLiteral("%1 is before %2, the first day kept")
            .arg(FormatNgayText(from), FormatNgayText(FirstUpdateDay()));
    if (to > lastDay)
        return QStringLiteral("%1 is after %2, the last day whose draw may be published")
            .arg(FormatNgayText(to), FormatNgayText(lastDay));
    return {};
}

// Takes `a` by value and builds the result in it. Neither list need be sorted: {3, 1} and {2, 3}
// give {1, 2, 3}. RunDateRange relies on the ascending order for its binary search.
std::vector<DayNumber> Union(std::vector<DayNumber> a, const std::vector<DayNumber>& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    // std::unique removes only neighbouring equals, so the sort must come first.
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

} // namespace UpdateReview

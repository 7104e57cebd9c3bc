#include "update/UpdateReview.h"

#include "core/ArchiveReader.h"
#include "update/TKQXSDao.h"
#include "update/TKQXSFetcher.h"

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
        const bool laterDayStored =
            std::any_of(days.begin(), days.end(), [&](const DayFetchResult& later) {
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
    std::sort(candidates.begin(), candidates.end());
    // No break lasts longer than kLongestDrawBreak days: a longer run of such
    // days is sources that do not answer, not a holiday.
    std::vector<DayNumber> holidays;
    for (size_t begin = 0; begin < candidates.size();) {
        size_t end = begin + 1;
        while (end < candidates.size() && candidates[end] <= candidates[end - 1] + 1)
            ++end;
        const auto run = static_cast<int>(candidates[end - 1] - candidates[begin]) + 1;
        if (run <= kLongestDrawBreak)
            holidays.insert(holidays.end(), candidates.begin() + static_cast<std::ptrdiff_t>(begin),
                            candidates.begin() + static_cast<std::ptrdiff_t>(end));
        begin = end;
    }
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
        if (asked >= kBrokenSourceMinDays && notFound * 100 >= asked * kBrokenSourceNotFoundPercent)
            broken.push_back(s);
    }
    return broken;
}

QHash<DayNumber, QString> SamePrizeProblems(const std::vector<DayFetchResult>& days,
                                            const std::optional<QHash<QString, QString>>& stored) {
    QHash<QString, QList<DayNumber>> fetched;
    for (const DayFetchResult& day : days)
        if (day.record)
            fetched[TKQXSDao::PrizeKey(*day.record)].append(day.date);
    QHash<DayNumber, QString> problems;
    for (const DayFetchResult& day : days) {
        if (!day.record)
            continue;
        const QString key = TKQXSDao::PrizeKey(*day.record);
        if (!stored) {
            problems.insert(day.date,
                            QStringLiteral("the stored days could not be read to compare with"));
        } else if (const auto it = stored->constFind(key);
                   it != stored->cend() && it.value() != day.record->Ngay) {
            problems.insert(
                day.date,
                QStringLiteral("its 27 prizes equal those of the stored day %1").arg(*it));
        } else if (const QList<DayNumber>& same = fetched[key]; same.size() > 1) {
            QStringList others;
            for (DayNumber other : same)
                if (other != day.date)
                    others.append(FormatNgayText(other));
            problems.insert(day.date,
                            QStringLiteral("its 27 prizes equal those of %1, fetched in the same "
                                           "update")
                                .arg(others.join(QStringLiteral(", "))));
        }
    }
    return problems;
}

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
    for (int s : sources)
        names.append(QString::number(s + 1));
    return QStringLiteral("Source %1 answered \"not found\" for nearly every day with a draw it "
                          "was asked for: check its address")
        .arg(names.join(QStringLiteral(", ")));
}

DayNumber FirstUpdateDay() {
    return ArchiveReader::firstArchiveDay();
}

QString RangeProblem(DayNumber from, DayNumber to, DayNumber lastDay) {
    if (from < FirstUpdateDay())
        return QStringLiteral("%1 is before %2, the first day kept")
            .arg(FormatNgayText(from), FormatNgayText(FirstUpdateDay()));
    if (to > lastDay)
        return QStringLiteral("%1 is after %2, the last day whose draw may be published")
            .arg(FormatNgayText(to), FormatNgayText(lastDay));
    return {};
}

std::vector<DayNumber> Union(std::vector<DayNumber> a, const std::vector<DayNumber>& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

} // namespace UpdateReview

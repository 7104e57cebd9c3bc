#include "UpdateReview.h"

#include "ArchiveReader.h"
#include "TKQXSFetcher.h"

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

std::vector<int> BrokenSources(const std::vector<DayFetchResult>& days) {
    std::vector<int> broken;
    for (int s = 0; s < TKQXSFetcher::kSourceCount; ++s) {
        int asked = 0;
        int notFound = 0;
        bool deliveredElsewhere = false; // a day it did not find came from other sources
        for (const DayFetchResult& day : days) {
            if (Contains(day.askedSources, s))
                ++asked;
            if (Contains(day.notFoundSources, s)) {
                ++notFound;
                deliveredElsewhere = deliveredElsewhere || day.record.has_value();
            }
        }
        if (asked > 0 && notFound == asked && (deliveredElsewhere || asked > kLongestDrawBreak))
            broken.push_back(s);
    }
    return broken;
}

QString BrokenSourcesText(const std::vector<int>& sources) {
    QStringList names;
    for (int s : sources)
        names.append(QString::number(s + 1));
    return QStringLiteral("Source %1 answered \"not found\" for every day asked: check its address")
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

#pragma once

#include "core/KQXSRecord.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class TKQXSFetcher;
class TKQXSParser;

// What the results sources gave for one day.
struct DayFetchResult {
    DayNumber date = 0;
    std::optional<TKQXSRecord> record; // the prizes enough sources agreed on
    std::vector<int> agreeingSources;  // 0-based, in asking order
    std::vector<int> askedSources;
    std::vector<int> notFoundSources; // answered "not found" on their last attempt
    bool noSourceAnswered = true;     // no HTTP answer from any source asked
    bool disagreed = false;           // two pages that passed the check differed
    std::vector<int> stoppedSources;  // sources whose time-out on this day stopped them
    QString failure;                  // why there is no record

    bool everySourceNotFound() const {
        return !askedSources.empty() && notFoundSources.size() == askedSources.size();
    }
};

// Asks the usable sources in their fixed order until `needed` of them give the
// same 27 prizes for the day: the first `needed` at the same time, then, while
// they fall short, as many more as agreement still lacks. A source that fails,
// or whose page the parser refuses or which disagrees, is that source's failure
// and the next one is asked; a source that stopped answering is not asked.
// Every agreement, disagreement and stopped source goes to `log`. Never throws.
DayFetchResult FetchAgreedDay(DayNumber date, TKQXSFetcher& fetcher, TKQXSParser& parser,
                              int needed, const std::function<void(const QString&)>& log);

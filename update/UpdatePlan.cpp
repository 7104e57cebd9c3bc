#include "update/UpdatePlan.h"

#include "update/TKQXSDao.h"

#include <algorithm>
#include <iterator>

std::optional<UpdatePlan> UpdatePlan::Make(TKQXSDao& dao, DayNumber end, int lookBackDays,
                                           int recheckDays) {
    // A day stored after the end (a wrong date in the file) must not hide the
    // days missing before it.
    const std::optional<DayNumber> last = dao.FindLastUpdateDate(end);
    if (!last)
        return std::nullopt;
    UpdatePlan plan;
    plan.to = end;
    // Days that could not be stored lie before the newest stored day: look
    // back for them too. With nothing stored there is nothing to look back on.
    plan.from = *last + 1;
    if (*last != TKQXSDao::kDefaultStartDate)
        plan.from = std::max(plan.from - lookBackDays, TKQXSDao::kDefaultStartDate + 1);
    const auto pending = dao.FindPendingDays(plan.from);
    if (!pending)
        return std::nullopt;
    if (!pending->empty()) {
        // An import may have filled some since.
        const auto still = dao.FindMissingDates(pending->front(), pending->back());
        if (!still)
            return std::nullopt;
        std::set_intersection(pending->begin(), pending->end(), still->begin(), still->end(),
                              std::back_inserter(plan.earlier));
    }
    if (plan.from <= end) {
        const auto found = dao.FindMissingDates(plan.from, end);
        if (!found)
            return std::nullopt;
        plan.missing = *found;
    }
    if (recheckDays > 0) {
        const auto unconfirmed = dao.FindStoredDays(end - recheckDays + 1, end, true);
        if (!unconfirmed)
            return std::nullopt;
        plan.recheck = *unconfirmed;
    }
    return plan;
}

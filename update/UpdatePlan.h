#pragma once

#include "core/KQXSRecord.h"

#include <optional>
#include <vector>

class TKQXSDao;

// The days an update of the missing days asks for.
struct UpdatePlan {
    DayNumber from = 0; // the range looked over, from..to
    DayNumber to = 0;
    std::vector<DayNumber> missing; // of the range, ascending
    std::vector<DayNumber> earlier; // before the range, kept as not stored by earlier updates
    std::vector<DayNumber> recheck; // stored lately and not yet confirmed by a later update

    bool empty() const { return missing.empty() && earlier.empty() && recheck.empty(); }

    // From lookBackDays before the day after the newest stored day (not
    // counting days stored after `end`) up to `end`, and every earlier day an
    // update could not store, however far back, that is still missing. With
    // nothing stored the range starts on 2 January 2005. With it, the stored
    // days of the last recheckDays days up to `end` that no update has
    // confirmed yet. Nothing when the file cannot be read.
    static std::optional<UpdatePlan> Make(TKQXSDao& dao, DayNumber end, int lookBackDays,
                                          int recheckDays);
};

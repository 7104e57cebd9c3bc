#pragma once

#include "core/NgayText.h"

#include <vector>

struct UpdateCore;

// The bodies of the update tasks, run on the task's thread. Each ends with
// exactly one completion (UpdateCore::Complete) and never throws.
namespace UpdateTasks {

// The days of a range update: the missing days of the range (remembered
// days without a draw too, when asked) and `extra` days before it, to store;
// and stored days to ask again: `recheck`, or with `verify` every stored day
// of the range.
struct RangeRequest {
    DayNumber from = 0;
    DayNumber to = -1;
    bool includeNoDraw = false;
    std::vector<DayNumber> extra;
    int batchSize = 1; // days fetched at once
    std::vector<DayNumber> recheck;
    bool verify = false;

    // A range asked for by name: every day of it without a stored draw,
    // remembered days without a draw too.
    static RangeRequest Named(DayNumber from, DayNumber to) {
        RangeRequest request;
        request.from = from;
        request.to = to;
        request.includeNoDraw = true;
        return request;
    }
};

void RunSingleDate(UpdateCore& core, DayNumber date);
void RunDateRange(UpdateCore& core, const RangeRequest& request);

} // namespace UpdateTasks

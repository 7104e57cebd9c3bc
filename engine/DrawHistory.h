#pragma once

#include "core/DayTable.h"
#include "core/NgayText.h"

#include <cstdint>
#include <vector>

class DrawStore;

// The stored days as the window's day cutting sees them: every record's date in
// load order, its usable-row number (-1 when not usable) and the usable days'
// counts. A plain copy, so that background work never reads the store itself.
struct DrawHistory {
    std::vector<DayNumber> dates;    // NgayDate of every record, FKQXSData order
    std::vector<int32_t> usableRows; // FValidIndexMapping
    DayTable table;                  // FFullLookupTable

    static DrawHistory FromStore(const DrawStore& store);

    // The usable row of the record at `record`, or -1.
    int32_t usableRow(std::size_t record) const {
        return record < usableRows.size() ? usableRows[record] : -1;
    }
    // The rows of the dayCount usable days before chosenDate, oldest first, taken
    // the way PrepareValidData takes them; fewer than dayCount when the history
    // is too short before that date.
    std::vector<int32_t> windowRows(DayNumber chosenDate, int dayCount) const;
    // Those rows' counts as a day table (oldest day first).
    DayTable windowTable(const std::vector<int32_t>& rows) const;
};

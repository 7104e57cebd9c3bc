#include "engine/DrawHistory.h"

#include "core/DrawStore.h"

#include <algorithm>

DrawHistory DrawHistory::FromStore(const DrawStore& store) {
    DrawHistory history;
    history.dates.reserve(store.draws().size());
    for (const TKQXSRecord& record : store.draws())
        history.dates.push_back(record.NgayDate);
    history.usableRows = store.FValidIndexMapping();
    history.table = store.FFullLookupTable();
    return history;
}

std::vector<int32_t> DrawHistory::windowRows(DayNumber chosenDate, int dayCount) const {
    // The same walk as PrepareValidData, newest record first, so that a day of a
    // backtest sees exactly the window a run on that date would, whatever order
    // odd day texts put the records in.
    std::vector<int32_t> rows;
    for (std::size_t i = dates.size(); i-- > 0 && static_cast<int>(rows.size()) < dayCount;) {
        const int32_t row = usableRow(i);
        if (dates[i] != 0 && dates[i] < chosenDate && row != -1)
            rows.push_back(row);
    }
    std::reverse(rows.begin(), rows.end());
    return rows;
}

DayTable DrawHistory::windowTable(const std::vector<int32_t>& rows) const {
    DayTable window;
    for (int32_t row : rows)
        window.appendRow(table.row(row));
    return window;
}

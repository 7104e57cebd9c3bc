#pragma once

#include "engine/ResultRow.h"

#include <QLocale>
#include <optional>
#include <vector>

class ResultTableModel;

// The order a click on a result column's title gave the rows, and the sort
// marks that show it in the grid's header. A second click on the same title
// turns the order round; the first click on a title orders descending.
class ResultSortState {
public:
    ResultSortState(ResultTableModel& model, const QLocale& locale);

    // Orders the rows by the clicked column (a slot's values or the chance
    // shares) and renumbers them; false when the column orders nothing.
    bool sortByTitle(std::vector<ResultRow>& rows, int column);
    // Back to the run's own order: no mark in the header.
    void clear();
    // Puts the marks of the current order in the header, and the ranked
    // column's title in bold: the title clicked, or the run's measure.
    void showIndicators();
    // The column of the measure the run ranked its rows by.
    void setRunColumn(ResultSlot slot) { m_runColumn = slot; }

    std::optional<ResultSlot> column() const { return m_column; } // FCurrentSortColumn
    int direction() const { return m_direction; }                 // FCurrentSortDirection

private:
    ResultTableModel& m_model;
    const QLocale& m_locale;
    std::optional<ResultSlot> m_column;
    int m_direction = -1;
    bool m_chanceSorted = false; // the rows are ordered by the chance column's title
    std::optional<ResultSlot> m_runColumn;
};

/*
 * Orders result rows by a clicked title and remembers the column and direction. Sorting leaves the
 * header alone; showIndicators carries the state over to the model.
 */
#include "ui/main/ResultSortState.h"

#include "application/TitleSort.h"
#include "ui/main/ResultTableModel.h"

ResultSortState::ResultSortState(ResultTableModel& model, const QLocale& locale)
    : m_model(model), m_locale(locale) {}

bool ResultSortState::sortByTitle(std::vector<ResultRow>& rows, int column) {
    if (column == ResultTableModel::kChanceColumn) {
        m_direction = m_chanceSorted ? -m_direction : -1;
        m_chanceSorted = true;
        SortRowsByChance(rows, m_direction, m_locale);
        return true;
    }
    const std::optional<ResultSlot> slot = SlotAt(column);
    if (!slot)
        return false;
    // With -1 as descending, clicking one title repeatedly gives -1, 1, -1. Returning from the
    // chance column starts at -1 again, even when m_column still holds this slot.
    m_direction = slot == m_column && !m_chanceSorted ? -m_direction : -1;
    m_column = slot;
    m_chanceSorted = false;
    SortRowsForTitle(rows, *slot, m_direction, m_locale);
    return true;
}

void ResultSortState::clear() {
    m_column.reset();
    m_direction = -1;
    m_chanceSorted = false;
    showIndicators();
}

void ResultSortState::showIndicators() {
    if (m_chanceSorted)
        m_model.updateSortIndicatorColumn(ResultTableModel::kChanceColumn, m_direction);
    else
        m_model.updateSortIndicators(m_column, m_direction);
    if (!m_model.hasTable())
        return;
    // Before any title click the run's measure is the ranked column, so its title is bold without
    // an arrow.
    const std::optional<ResultSlot> ranked = m_column ? m_column : m_runColumn;
    m_model.setRankedColumn(m_chanceSorted ? ResultTableModel::kChanceColumn
                            : ranked       ? SlotIndex(*ranked)
                                           : -1);
}

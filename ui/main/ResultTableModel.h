#pragma once

#include "engine/ResultRow.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QLocale>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// The result grid's model: the first N rows of a list of collected rows that
// the main window owns, viewed in place. Showing new rows re-points the model
// at a list; no row is copied. Without a list the model has "no table": the
// grid shows its column titles and no rows.
//
// Cells show numbers as plain digits. The edit role holds each value for a
// spreadsheet: numbers as numbers (the two ratios read back from their texts in
// the window's locale, %Win as a fraction), the set as text; a title's edit
// role is the title without its sort arrow.
class ResultTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The twelve slots, then the share of chance histories as good as the row.
    static constexpr int kChanceColumn = kResultSlotCount;
    static constexpr int kColumns = kResultSlotCount + 1;

    // locale: the one the ratio texts were written in.
    explicit ResultTableModel(QObject* parent = nullptr, const QLocale& locale = QLocale());

    // Shows rows[0 .. min(size, count) - 1]; count <= 0 gives an empty table.
    // The list may be re-ordered by its owner as long as it calls setRows again.
    void setRows(std::shared_ptr<const std::vector<ResultRow>> rows, int count);
    // Drops the table.
    void clear();
    bool hasTable() const { return m_rows != nullptr; }
    const std::vector<ResultRow>* rows() const { return m_rows.get(); }
    const ResultRow* rowAt(int row) const;

    // Moves the sort arrow: every arrow is removed from the titles, then the
    // column of `slot` (if any) gets "↓" for direction -1 and "↑" otherwise.
    // Without a table the titles stay as they are.
    void updateSortIndicators(std::optional<ResultSlot> slot, int direction);
    // The same for a column (the chance column has no slot); -1 for none.
    void updateSortIndicatorColumn(int column, int direction);
    // While chance histories are being searched for the rows, their column
    // shows "…" instead of the rows' shares.
    void setChancePending(bool pending);
    bool chancePending() const { return m_chancePending; }
    QString title(int column) const { return m_titles.value(column); }
    // The row the grid's indicator marks; -1 for none.
    void setCurrentRow(int row);
    // Titles are drawn in their own font, apart from the cells'; the title of
    // the column the rows are ranked by in bold, the others in its regular weight.
    void setTitleFont(const QFont& font);
    // The column the rows are in the order of; -1 for none.
    void setRankedColumn(int column);
    int rankedColumn() const { return m_ranked; }
    // The rows shown are the last run's while a new one goes: they are drawn
    // dimmed until the new rows come (setRows).
    void setPrevious(bool previous);
    bool isPrevious() const { return m_previous; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Column titles without arrows, in column order.
    static const QStringList& baseTitles();

private:
    QVariant value(const ResultRow& row, int position, ResultSlot slot) const;
    QVariant chanceData(const ResultRow& row, int role) const;
    std::optional<double> readNumber(const QString& text) const;

    QLocale m_locale;
    std::shared_ptr<const std::vector<ResultRow>> m_rows;
    int m_count = 0;
    int m_currentRow = -1;
    bool m_chancePending = false;
    bool m_previous = false;
    int m_ranked = -1;
    QStringList m_titles;
    std::optional<QFont> m_titleFont;
};

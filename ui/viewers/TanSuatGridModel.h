#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

// The set frequency calendar: one row per month, 31 day columns of cell texts.
// The header row (day numbers) and the month column are the view's headers,
// so grid row r of the calendar is model row r - 1.
class TanSuatGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kDayColumns = 31;

    explicit TanSuatGridModel(QObject* parent = nullptr);

    // Month rows from (startYear, startMonth), all day cells empty.
    void initMonths(int startYear, int startMonth, int monthCount);
    int monthCount() const { return m_months; }
    QString monthLabel(int row) const;

    // day is 1..31.
    QString cell(int row, int day) const;
    void setCell(int row, int day, const QString& text);
    // Tells the view that every cell may have changed.
    void cellsChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    int m_startYear = 0;
    int m_startMonth = 1;
    int m_months = 0;
    std::vector<QString> m_cells; // m_months rows of kDayColumns texts
};

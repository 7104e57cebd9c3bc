/*
 * Keeps the calendar's texts in one flat vector, month after month, and serves them to a Qt view.
 * initMonths has to size the store before cells are read or written. setCell then changes texts
 * without notifying the view, so a batch of edits ends with one cellsChanged call.
 */
#include "ui/viewers/TanSuatGridModel.h"

#include <algorithm>

TanSuatGridModel::TanSuatGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void TanSuatGridModel::initMonths(int startYear, int startMonth, int monthCount) {
    beginResetModel();
    m_startYear = startYear;
    m_startMonth = startMonth;
    m_months = std::max(monthCount, 0);
    m_cells.assign(static_cast<size_t>(m_months) * kDayColumns, QString());
    endResetModel();
}

QString TanSuatGridModel::monthLabel(int row) const {
    // Counts months from January of the start year, so division carries the year: a start of
    // 11/2023 and row 3 give index 13, hence month 13 % 12 + 1 = 2 and year 2023 + 1, shown as
    // 2/2024.
    const int monthIndex = m_startMonth - 1 + row;
    return QStringLiteral("%1/%2").arg(monthIndex % 12 + 1).arg(m_startYear + monthIndex / 12);
}

QString TanSuatGridModel::cell(int row, int day) const {
    return m_cells[static_cast<size_t>(row) * kDayColumns + static_cast<size_t>(day - 1)];
}

void TanSuatGridModel::setCell(int row, int day, const QString& text) {
    m_cells[static_cast<size_t>(row) * kDayColumns + static_cast<size_t>(day - 1)] = text;
}

void TanSuatGridModel::cellsChanged() {
    // An empty grid has no last cell, and row -1 would give an invalid index.
    if (m_months > 0)
        emit dataChanged(index(0, 0), index(m_months - 1, kDayColumns - 1), {Qt::DisplayRole});
}

int TanSuatGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_months;
}

int TanSuatGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kDayColumns;
}

QVariant TanSuatGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_months)
        return {};
    if (role == Qt::DisplayRole)
        return cell(index.row(), index.column() + 1);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

QVariant TanSuatGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return QString::number(section + 1);
    return monthLabel(section);
}

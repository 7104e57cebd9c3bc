/*
 * Serves draw days to a table view from rows of its own: load filters and reverses the list it is
 * given, and data makes each cell's value from those rows on request. One constant table holds the
 * titles and widths. Column numbers tie everything together: 0 is the date, 1 the weekday, and any
 * later column less 2 is the index of a prize. The order of the titles must therefore match the
 * order of the prizes in the record.
 */
#include "ui/viewers/KQXSTableModel.h"

#include "core/NumberText.h"

#include <array>

namespace {
struct Column {
    const char* title;
    int width;
};

// Date, weekday, then the prizes in canonical order.
constexpr std::array<Column, KQXSTableModel::kColumnCount> kColumns = {{
    {"Ngày", 71},  {"Thứ", 27},   {"GĐB", 45},   {"G 1", 36},   {"G 2.1", 36}, {"G 2.2", 36},
    {"G 3.1", 36}, {"G 3.2", 36}, {"G 3.3", 36}, {"G 3.4", 36}, {"G 3.5", 36}, {"G 3.6", 36},
    {"G 4.1", 36}, {"G 4.2", 39}, {"G 4.3", 38}, {"G 4.4", 42}, {"G 5.1", 38}, {"G 5.2", 36},
    {"G 5.3", 37}, {"G 5.4", 39}, {"G 5.5", 40}, {"G 5.6", 40}, {"G 6.1", 37}, {"G 6.2", 36},
    {"G 6.3", 38}, {"G 7.1", 30}, {"G 7.2", 32}, {"G 7.3", 30}, {"G 7.4", 44},
}};
} // namespace

KQXSTableModel::KQXSTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void KQXSTableModel::load(const std::vector<TKQXSRecord>& data) {
    // The new rows are gathered aside, so the rows the views know change only between the begin
    // and end calls of the reset.
    std::vector<TKQXSRecord> rows;
    rows.reserve(data.size());
    for (auto it = data.rbegin(); it != data.rend(); ++it)
        if (it->NgayDate > 0 && !it->GDB().isEmpty())
            rows.push_back(*it);
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void KQXSTableModel::clear() {
    beginResetModel();
    m_rows.clear();
    // Clearing a vector keeps its capacity; this asks for the memory back as well.
    m_rows.shrink_to_fit();
    endResetModel();
}

QString KQXSTableModel::columnTitle(int column) {
    return QString::fromUtf8(kColumns[static_cast<size_t>(column)].title);
}

int KQXSTableModel::columnWidth(int column) {
    return kColumns[static_cast<size_t>(column)].width;
}

QStringList KQXSTableModel::columnTextPatterns(int column) {
    switch (column) {
    case 0:
        return {QStringLiteral("00/00/0000")};
    case 1: {
        QStringList labels;
        for (DayNumber day = 1; day <= 7; ++day)
            labels.append(GetThuLabel(day));
        return labels;
    }
    default:
        // Column 2 reads the first entry of kPrizeDigits. An entry of 5 gives the text "00000".
        return {QString(kPrizeDigits[static_cast<size_t>(column - 2)], u'0')};
    }
}

int KQXSTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children, so the count below one
    // is 0.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int KQXSTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant KQXSTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const TKQXSRecord& day = m_rows[static_cast<size_t>(index.row())];
    switch (index.column()) {
    case 0:
        return role == Qt::EditRole ? QVariant(DateFromDayNumber(day.NgayDate))
                                    : QVariant(FormatDayDmy(day.NgayDate));
    case 1:
        return day.Thu;
    default:
        // Column 2 gives Prizes[0] and column 28, the last, gives Prizes[26].
        return day.Prizes[static_cast<size_t>(index.column() - 2)];
    }
}

QVariant KQXSTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers go to the base class, which numbers them from 1. The range test also keeps
    // columnTitle from reading outside its table.
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columnTitle(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

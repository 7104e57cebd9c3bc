/*
 * Builds the text line by line: titles first, then the chosen rows, each cell cleaned by Cell
 * before the join.
 */
#include "CopyRows.h"

#include <QAbstractItemModel>
#include <QStringList>

namespace {
QString Cell(QString text) {
    // Replacement is one for one, so a "\r\n" in a cell becomes two blanks.
    for (QChar& c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}
} // namespace

QString RowsAsTsv(const QAbstractItemModel& model, const QList<int>& rows) {
    const int columns = model.columnCount();
    QStringList cells;
    cells.reserve(columns);
    for (int column = 0; column < columns; ++column)
        cells << Cell(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    QString text = cells.join(u'\t') + u'\n';
    for (int row : rows) {
        cells.clear();
        for (int column = 0; column < columns; ++column)
            cells << Cell(model.data(model.index(row, column), Qt::DisplayRole).toString());
        // Every line ends in a line break, the last too: two rows give three.
        text += cells.join(u'\t') + u'\n';
    }
    return text;
}

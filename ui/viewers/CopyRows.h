#pragma once

#include <QList>
#include <QString>

class QAbstractItemModel;

// The given rows of a model as text for the clipboard: a line of the column
// titles, then one line per row in the order given, cells as the model shows
// them, separated by tabs. A tab or line break inside a cell becomes a blank,
// so every line keeps its columns.
QString RowsAsTsv(const QAbstractItemModel& model, const QList<int>& rows);

#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QHeaderView;
class QTableView;

// What a grid's column needs to show a text whole, measured the way the view
// paints it: a cell's text with the style's margins on both sides and the grid
// line, a title as the header sizes its sections (in bold, with the style's
// margins and any style sheet padding). Columns are widened to these widths, never
// narrowed, so a fixed width stays the minimum.
namespace ColumnFit {

// Width of a cell of `view` showing `text` in the view's font.
int CellWidth(const QTableView& view, const QString& text);
// Width of a cell showing any of the texts whole, whatever digits stand in
// them: each is measured with its digits replaced by the font's widest one.
int CellWidthAnyDigits(const QTableView& view, const QStringList& texts);
// Width of a title section of `header` showing `title` in `font`.
int TitleWidth(const QHeaderView& header, const QString& title, const QFont& font);
// Makes the column at least `width` wide.
void Widen(QTableView& view, int column, int width);

} // namespace ColumnFit

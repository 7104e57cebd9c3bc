#pragma once

#include <QFont>

class QAbstractItemModel;
class QTableView;
class ResultTableModel;

// The result grid's look: its fonts, titles and column widths. The widths of
// the table are the minimum; a column is widened where this machine's fonts
// need more room, so that no title loses a letter to its sort arrow and no
// cell to its neighbour.
namespace ResultGrid {

// Cells: Consolas 12 px, or a monospaced face with the Vietnamese glyphs.
QFont CellFont();
// Titles: bold Segoe UI 12 px, or a face with the Vietnamese glyphs.
QFont TitleFont();

// Sets the grid up over the model: fonts, centred clickable titles, the row
// indicator, and the columns at their widths, each wide enough for its title
// with either arrow.
void SetUp(QTableView& grid, ResultTableModel& model);
// Puts every column of the grid's model back at its own width, widened to
// its title with either arrow.
void FitToTitles(QTableView& grid);
// The columns at their own widths, widened to the titles and to the texts
// the model now shows: they narrow again when the texts do.
void FitToRows(QTableView& grid, const QAbstractItemModel& model);

} // namespace ResultGrid

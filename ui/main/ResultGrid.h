#pragma once

#include <QFont>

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
// Widens the columns to the texts the model now shows; the set column is
// first narrowed back to its title, as the sets may be shorter than before.
void FitToRows(QTableView& grid, const ResultTableModel& model);

} // namespace ResultGrid

#pragma once

#include <QFont>
#include <vector>

class QAbstractItemModel;
class QTableView;
class ResultTableModel;

// The result grid's look: its fonts, titles and column widths. The widths of
// the table are the minimum; a column is widened where this machine's fonts
// need more room, so that no title loses a letter to its sort arrow and no
// cell to its neighbour. The columns then share the grid's width: extra room
// goes to all of them in proportion, and when the room is short the set
// column gives way (its sets end in "…", whole in their tooltips), so that
// the chance column stays in view for every set size.
namespace ResultGrid {

// Cells: Consolas 12 px, or a monospaced face with the Vietnamese glyphs.
QFont CellFont();
// Titles: bold Segoe UI 12 px, or a face with the Vietnamese glyphs.
QFont TitleFont();

// Sets the grid up over the model: fonts, centred clickable titles, the row
// indicator, and the columns at their widths, each wide enough for its title
// with either arrow, spread over the grid's width whenever it changes.
void SetUp(QTableView& grid, ResultTableModel& model);
// The widths of columns whose own widths are `own` in a grid `room` wide:
// wider in proportion to fill the room, or, when they do not fit, the set
// column narrowed by what is missing, never below `setFloor` (nor its own).
std::vector<int> SpreadWidths(const std::vector<int>& own, int room, int setColumn, int setFloor);

// Puts every column of the grid's model back at its own width, widened to
// its title with either arrow.
void FitToTitles(QTableView& grid);
// The columns at their own widths, widened to the titles and to the texts
// the model now shows: they narrow again when the texts do.
void FitToRows(QTableView& grid, const QAbstractItemModel& model);

} // namespace ResultGrid

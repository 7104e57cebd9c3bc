#pragma once

#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QtMath>

// Whether grids show their texts whole, measured as Qt paints them and apart
// from the program's own measuring: a cell's text with the item views' text
// margin on both sides (focus frame margin + 1, as QCommonStyle pads it) and
// the grid line; a title by the header's own size hint for its section.
namespace gridfit {

inline int CellNeeds(const QTableView& view, const QString& text) {
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return qCeil(QFontMetricsF(view.font()).horizontalAdvance(text)) + 2 * margin +
           (view.showGrid() ? 1 : 0);
}

inline int TitleNeeds(const QTableView& view, int column) {
    return view.horizontalHeader()->sectionSizeHint(column);
}

} // namespace gridfit

#include "ui/main/ResultGrid.h"

#include "ui/main/ResultTableModel.h"
#include "ui/viewers/ColumnFit.h"

#include <QHeaderView>
#include <QStringList>
#include <QTableView>
#include <algorithm>
#include <iterator>

namespace ResultGrid {

namespace {
// The set column's least width; its title and its sets widen it.
constexpr int kSetColumnWidth = 60;
} // namespace

QFont CellFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"),
                      QStringLiteral("Noto Sans Mono")});
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(12);
    return font;
}

QFont TitleFont() {
    QFont font;
    font.setFamilies(
        {QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(12);
    font.setBold(true);
    return font;
}

void SetUp(QTableView& grid, ResultTableModel& model) {
    grid.setModel(&model);
    grid.setFont(CellFont());
    QHeaderView* titles = grid.horizontalHeader();
    titles->setFont(TitleFont());
    model.setTitleFont(TitleFont());
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setDefaultAlignment(Qt::AlignCenter);
    // The title under the pointer is highlighted.
    titles->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background-color: #f0f0f0; border: none;"
        " border-right: 1px solid #c8c8c8; border-bottom: 1px solid #c8c8c8; padding: 2px; }"
        "QHeaderView::section:hover { background-color: #d6e4f3; }"));
    FitToTitles(grid);
    // The row indicator: a narrow column before the rows marking the current one.
    QHeaderView* indicator = grid.verticalHeader();
    indicator->setFixedWidth(14);
    indicator->setDefaultSectionSize(20);
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultAlignment(Qt::AlignCenter);
}

namespace {
// The columns' own widths, by position: by slot, then the chance column.
// ChomGan has no width of its own and takes the grid's default. The set
// column is as wide as its sets, so that all thirteen columns stay in view up
// to four lô at the default size.
constexpr int kWidths[] = {47, kSetColumnWidth, 47, 47, 74, 66, 82, 69, 76, 56, 62, 64, 80};
constexpr int kDefaultWidth = 64;
} // namespace

void FitToTitles(QTableView& grid) {
    const QHeaderView& titles = *grid.horizontalHeader();
    const int columns = grid.model() ? grid.model()->columnCount() : 0;
    for (int column = 0; column < columns; ++column) {
        const int own = column < int(std::size(kWidths)) ? kWidths[column] : kDefaultWidth;
        grid.setColumnWidth(column, own);
        // A title fits with either arrow after it.
        const QString title = grid.model()
                                  ->headerData(column, Qt::Horizontal, Qt::DisplayRole)
                                  .toString()
                                  .remove(u'↓')
                                  .remove(u'↑');
        ColumnFit::Widen(grid, column,
                         std::max(ColumnFit::TitleWidth(titles, title + u'↓', TitleFont()),
                                  ColumnFit::TitleWidth(titles, title + u'↑', TitleFont())));
    }
}

void FitToRows(QTableView& grid, const QAbstractItemModel& model) {
    // Worked out afresh for every display: narrower texts narrow the columns again.
    FitToTitles(grid);
    const int rows = model.rowCount();
    for (int column = 0; column < model.columnCount(); ++column) {
        QStringList texts;
        texts.reserve(rows);
        for (int row = 0; row < rows; ++row)
            texts.append(model.index(row, column).data(Qt::DisplayRole).toString());
        ColumnFit::Widen(grid, column, ColumnFit::CellWidthAnyDigits(grid, texts));
    }
}

} // namespace ResultGrid

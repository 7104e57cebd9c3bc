#include "ResultGrid.h"

#include "ColumnFit.h"
#include "ResultTableModel.h"

#include <QHeaderView>
#include <QStringList>
#include <QTableView>
#include <algorithm>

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
    // By slot, then the chance column; ChomGan has no width of its own and
    // takes the grid's default. The set column is as wide as its sets (see
    // FitToRows), so that all thirteen columns stay in view up to four lô.
    const int widths[ResultTableModel::kColumns] = {
        47, kSetColumnWidth, 47, 47, 74, 66, 82, 69, 76, 56, 62, 64, 80};
    const QStringList& bare = ResultTableModel::baseTitles();
    for (int column = 0; column < ResultTableModel::kColumns; ++column) {
        grid.setColumnWidth(column, widths[column]);
        const QString& title = bare[column];
        ColumnFit::Widen(grid, column,
                         std::max(ColumnFit::TitleWidth(*titles, title + u'↓', TitleFont()),
                                  ColumnFit::TitleWidth(*titles, title + u'↑', TitleFont())));
    }
    // The row indicator: a narrow column before the rows marking the current one.
    QHeaderView* indicator = grid.verticalHeader();
    indicator->setFixedWidth(14);
    indicator->setDefaultSectionSize(20);
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultAlignment(Qt::AlignCenter);
}

void FitToRows(QTableView& grid, const ResultTableModel& model) {
    const int rows = model.rowCount();
    // The set column narrows again after longer sets, down to its title.
    const int setColumn = SlotIndex(ResultSlot::BoLo);
    const QString setTitle = ResultTableModel::baseTitles()[setColumn];
    const QHeaderView& titles = *grid.horizontalHeader();
    grid.setColumnWidth(
        setColumn,
        std::max({kSetColumnWidth, ColumnFit::TitleWidth(titles, setTitle + u'↓', TitleFont()),
                  ColumnFit::TitleWidth(titles, setTitle + u'↑', TitleFont())}));
    for (int column = 0; column < ResultTableModel::kColumns; ++column) {
        QStringList texts;
        texts.reserve(rows);
        for (int row = 0; row < rows; ++row)
            texts.append(model.index(row, column).data(Qt::DisplayRole).toString());
        ColumnFit::Widen(grid, column, ColumnFit::CellWidthAnyDigits(grid, texts));
    }
}

} // namespace ResultGrid

#include "ui/main/ResultGrid.h"

#include "ui/main/ResultTableModel.h"
#include "ui/viewers/ColumnFit.h"

#include <QEvent>
#include <QHeaderView>
#include <QStringList>
#include <QTableView>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <numeric>

namespace ResultGrid {

namespace {
// The set column's least width; its title and its sets widen it.
constexpr int kSetColumnWidth = 60;
constexpr int kSetColumn = 1;

// Keeps the columns' own widths and spreads them over the grid's width again
// whenever the viewport changes size: a window made larger or a vertical
// scroll bar coming or going moves the room the columns share.
class ColumnSpread : public QObject {
public:
    explicit ColumnSpread(QTableView& grid) : QObject(&grid), m_grid(grid) {
        grid.viewport()->installEventFilter(this);
    }
    void setOwnWidths(std::vector<int> widths, int setFloor) {
        m_own = std::move(widths);
        m_setFloor = setFloor;
        apply();
    }
    void apply() {
        if (m_own.empty())
            return;
        const std::vector<int> widths =
            SpreadWidths(m_own, m_grid.viewport()->width(), kSetColumn, m_setFloor);
        for (int column = 0; column < int(widths.size()); ++column)
            m_grid.setColumnWidth(column, widths[std::size_t(column)]);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_grid.viewport() && event->type() == QEvent::Resize)
            apply();
        return false;
    }

private:
    QTableView& m_grid;
    std::vector<int> m_own;
    int m_setFloor = kSetColumnWidth;
};

ColumnSpread* SpreadOf(QTableView& grid) {
    for (QObject* child : grid.children())
        if (auto* spread = dynamic_cast<ColumnSpread*>(child))
            return spread;
    return new ColumnSpread(grid);
}
} // namespace

std::vector<int> SpreadWidths(const std::vector<int>& own, int room, int setColumn, int setFloor) {
    std::vector<int> widths = own;
    if (widths.empty() || setColumn < 0 || setColumn >= int(widths.size()))
        return widths;
    const int total = std::accumulate(own.begin(), own.end(), 0);
    int& set = widths[std::size_t(setColumn)];
    if (total > room) {
        // Only the sets give way; the measures keep their digits whole.
        set = std::max(std::min(set, setFloor), set - (total - room));
        return widths;
    }
    // Extra room goes to every column in proportion to its own width, the
    // pixels left by the rounding to the sets.
    int given = 0;
    for (std::size_t column = 0; column < widths.size(); ++column) {
        const int share = int(int64_t(room - total) * own[column] / total);
        widths[column] += share;
        given += share;
    }
    set += room - total - given;
    return widths;
}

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
    // A set too long for the room left ends in "…"; its tooltip holds it whole.
    grid.setTextElideMode(Qt::ElideRight);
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

namespace {
// Each column's width for its title with either arrow after it.
std::vector<int> TitleWidths(const QTableView& grid) {
    const QHeaderView& titles = *grid.horizontalHeader();
    const int columns = grid.model() ? grid.model()->columnCount() : 0;
    std::vector<int> widths;
    for (int column = 0; column < columns; ++column) {
        const int own = column < int(std::size(kWidths)) ? kWidths[column] : kDefaultWidth;
        const QString title = grid.model()
                                  ->headerData(column, Qt::Horizontal, Qt::DisplayRole)
                                  .toString()
                                  .remove(u'↓')
                                  .remove(u'↑');
        widths.push_back(std::max({own, ColumnFit::TitleWidth(titles, title + u'↓', TitleFont()),
                                   ColumnFit::TitleWidth(titles, title + u'↑', TitleFont())}));
    }
    return widths;
}
} // namespace

void FitToTitles(QTableView& grid) {
    std::vector<int> widths = TitleWidths(grid);
    const int setFloor = widths.size() > kSetColumn ? widths[kSetColumn] : kSetColumnWidth;
    SpreadOf(grid)->setOwnWidths(std::move(widths), setFloor);
}

void FitToRows(QTableView& grid, const QAbstractItemModel& model) {
    // Worked out afresh for every display: narrower texts narrow the columns again.
    std::vector<int> widths = TitleWidths(grid);
    const int setFloor = widths.size() > kSetColumn ? widths[kSetColumn] : kSetColumnWidth;
    const int rows = model.rowCount();
    for (int column = 0; column < int(widths.size()); ++column) {
        QStringList texts;
        texts.reserve(rows);
        for (int row = 0; row < rows; ++row)
            texts.append(model.index(row, column).data(Qt::DisplayRole).toString());
        int& width = widths[std::size_t(column)];
        width = std::max(width, ColumnFit::CellWidthAnyDigits(grid, texts));
    }
    SpreadOf(grid)->setOwnWidths(std::move(widths), setFloor);
}

} // namespace ResultGrid

#include "ui/viewers/ColumnFit.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QSet>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QtMath>
#include <algorithm>

namespace ColumnFit {

int CellWidth(const QTableView& view, const QString& text) {
    // The item views' text margin (QCommonStyle: focus frame margin + 1 on
    // each side) and the grid line each cell gives up.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    const int gridLine = view.showGrid() ? 1 : 0;
    // Text is laid out at fractional widths: a partial pixel is a whole one.
    const int textWidth = qCeil(QFontMetricsF(view.font()).horizontalAdvance(text));
    return textWidth + 2 * margin + gridLine;
}

int CellWidthAnyDigits(const QTableView& view, const QStringList& texts) {
    const QFontMetrics metrics = view.fontMetrics();
    QChar widestDigit = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widestDigit))
            widestDigit = QChar(digit);
    // Texts of one shape (a set of k lô, a count of n digits) measure alike.
    QSet<QString> shapes;
    for (QString shape : texts) {
        for (QChar& c : shape)
            if (c >= u'0' && c <= u'9')
                c = widestDigit;
        shapes.insert(shape);
    }
    int width = 0;
    for (const QString& shape : shapes)
        width = std::max(width, CellWidth(view, shape));
    return width;
}

int TitleWidth(const QHeaderView& header, const QString& title, const QFont& font) {
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.orientation = header.orientation();
    option.text = title;
    // Measured in bold, as QHeaderView sizes its sections: a title fits in
    // either weight.
    QFont measured = font;
    measured.setBold(true);
    option.fontMetrics = QFontMetrics(measured);
    option.textAlignment = header.defaultAlignment();
    return header.style()
        ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), &header)
        .width();
}

void Widen(QTableView& view, int column, int width) {
    if (view.columnWidth(column) < width)
        view.setColumnWidth(column, width);
}

} // namespace ColumnFit

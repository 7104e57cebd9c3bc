/*
 * Colours the cells of a frequency table by their count. paint trims the cell's text and asks
 * coloursFor for the colours: the button colour for a blank cell, pale blue for a number below the
 * threshold, red with white text from the threshold up. Cells without colours of their own go to
 * the standard painting.
 */
#include "ui/viewers/TanSuatCellDelegate.h"

#include <QPainter>

TanSuatCellDelegate::TanSuatCellDelegate(const int32_t& threshold, QObject* parent)
    : QStyledItemDelegate(parent), m_threshold(threshold) {}

TanSuatCellDelegate::CellColours TanSuatCellDelegate::coloursFor(const QString& cellText,
                                                                 int32_t threshold,
                                                                 const QColor& buttonFace) {
    const QString text = cellText.trimmed();
    if (text.isEmpty())
        return {true, buttonFace, Qt::black};
    bool isNumber = false;
    const int value = text.toInt(&isNumber);
    if (!isNumber)
        return {};
    // With a threshold of 2, "1" is pale blue and "2" is already red.
    if (value < threshold)
        return {true, QColor(204, 245, 255), Qt::black};
    return {true, QColor(255, 0, 0), Qt::white};
}

void TanSuatCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString().trimmed();
    const CellColours colours =
        coloursFor(text, m_threshold, option.palette.color(QPalette::Button));
    if (!colours.ownColours) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Saved and restored so that this cell's pen and font do not carry over to the next one
    // painted.
    painter->save();
    painter->fillRect(option.rect, colours.background);
    painter->setPen(colours.text);
    painter->setFont(option.font);
    const QFontMetrics metrics(option.font);
    const int x = option.rect.left() + (option.rect.width() - metrics.horizontalAdvance(text)) / 2;
    const int y = option.rect.top() + (option.rect.height() - metrics.height()) / 2;
    // drawText takes the baseline, not the top of the text, so the ascent is added to y.
    painter->drawText(QPoint(x, y + metrics.ascent()), text);
    painter->restore();
}

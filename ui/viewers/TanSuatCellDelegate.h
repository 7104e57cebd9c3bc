#pragma once

#include <QColor>
#include <QStyledItemDelegate>
#include <cstdint>

// Paints the calendar's day cells: red with white text on a hit day, pale blue
// on a stored day that missed, button-face grey where no draw is stored.
class TanSuatCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct CellColours {
        bool ownColours = false; // false: the view's own painting
        QColor background;
        QColor text;
    };

    // threshold is read at every paint, so it follows the window's field.
    TanSuatCellDelegate(const int32_t& threshold, QObject* parent = nullptr);

    static CellColours coloursFor(const QString& cellText, int32_t threshold,
                                  const QColor& buttonFace);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const int32_t& m_threshold;
};

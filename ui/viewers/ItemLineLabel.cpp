/*
 * Paints the label's text with ordinary blanks swapped for no-break spaces, so the style's word
 * wrap finds a plain blank to break at only after a bar.
 */
#include "ui/viewers/ItemLineLabel.h"

#include <QPainter>
#include <QStyle>

namespace {
const QString kSeparator = QStringLiteral(" | ");
constexpr QChar kNoBreakSpace(0x00A0);
} // namespace

QString ItemLineLabel::boundItems(const QString& text) {
    if (!text.contains(kSeparator))
        return text;
    QStringList items = text.split(kSeparator);
    for (QString& item : items)
        item.replace(u' ', kNoBreakSpace);
    // "…1 | Miss…": no break before the bar, a break allowed after it.
    return items.join(QString(kNoBreakSpace) + QStringLiteral("| "));
}

void ItemLineLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // alignment() is combined with the wrap flag here because drawItemText takes both in one set
    // of flags.
    const int flags = static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(),
                          boundItems(text()), foregroundRole());
}

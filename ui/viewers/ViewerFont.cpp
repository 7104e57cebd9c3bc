/*
 * Builds a font from a list of fallback families, sized in pixels rather than points.
 */
#include "ui/viewers/ViewerFont.h"

#include <QStringList>

QFont ViewerFont(int pixelSize, bool bold, bool italic) {
    QFont font;
    font.setFamilies(
        {QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

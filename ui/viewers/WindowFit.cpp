#include "ui/viewers/WindowFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace WindowFit {

QMargins AssumedFrame() {
    return {4, 30, 4, 4};
}

QRect Placement(QSize wanted, QSize minimum, const QRect& available, const QMargins& frame) {
    const QSize room = available.marginsRemoved(frame).size();
    const QSize size(std::max(minimum.width(), std::min(wanted.width(), room.width())),
                     std::max(minimum.height(), std::min(wanted.height(), room.height())));
    // Centred in the room; a window larger than the room keeps its title bar
    // on the screen and overhangs at the bottom and the right.
    const QRect inner = available.marginsRemoved(frame);
    const int x = inner.left() + std::max(0, (inner.width() - size.width()) / 2);
    const int y = inner.top() + std::max(0, (inner.height() - size.height()) / 2);
    return {QPoint(x, y), size};
}

void Place(QWidget& window, QSize wanted) {
    const QScreen* screen = window.isVisible() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window.resize(wanted);
        return;
    }
    QMargins frame = AssumedFrame();
    if (window.isVisible()) {
        const QRect outer = window.frameGeometry();
        const QRect inner = window.geometry();
        if (outer != inner)
            frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                             outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    const QRect placed =
        Placement(wanted, window.minimumSize(), screen->availableGeometry(), frame);
    window.resize(placed.size());
    // A window's position is that of its frame's corner.
    window.move(placed.topLeft() - QPoint(frame.left(), frame.top()));
}

} // namespace WindowFit

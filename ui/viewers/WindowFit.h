#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window opens: at its default size where the screen has room for
// it, otherwise at the largest size that fits the screen's available area,
// title bar and frame included, so that nothing of it lies off the screen.
namespace WindowFit {

// Room the window manager's frame and title bar take around a window that has
// not been shown yet (its frame is not known before).
QMargins AssumedFrame();

// The client rectangle of a window that wants `wanted` and needs at least
// `minimum`, inside `available` with `frame` around it: the wanted size cut
// to the room there is (never below the minimum), centred in the room.
QRect Placement(QSize wanted, QSize minimum, const QRect& available, const QMargins& frame);

// Sizes and centres `window` on its screen (the primary one before it is
// shown): `wanted`, or the largest size that fits.
void Place(QWidget& window, QSize wanted);

} // namespace WindowFit

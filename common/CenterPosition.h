#pragma once

#include <QMargins>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSizeF>

#include <cmath>

namespace hostrake {

// Where CenterForm puts a window: (screen − window) / 2 on each axis, exact,
// not rounded and not clamped, so a window larger than the screen gets a
// negative position. Any unit works as long as both sizes use it.
inline QPointF centeredPosition(const QSizeF& screen, const QSizeF& window)
{
    return {(screen.width() - window.width()) / 2.0, (screen.height() - window.height()) / 2.0};
}

// The top-left corner of the window's frame, in pixels, that centres the
// outer window (client area plus frame) on the screen; whole pixels, rounded
// down.
inline QPoint centeredFramePosition(const QRect& screen, const QSize& client, const QMargins& frame)
{
    const QSize outer = client.grownBy(frame);
    const QPointF at = centeredPosition(QSizeF(screen.size()), QSizeF(outer));
    return screen.topLeft() + QPoint(int(std::floor(at.x())), int(std::floor(at.y())));
}

} // namespace hostrake

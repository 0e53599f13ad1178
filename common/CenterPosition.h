#pragma once

#include <QPointF>
#include <QSizeF>

namespace hostrake {

// Where CenterForm puts a window: (screen − window) / 2 on each axis, exact,
// not rounded and not clamped, so a window larger than the screen gets a
// negative position. Any unit works as long as both sizes use it.
inline QPointF centeredPosition(const QSizeF& screen, const QSizeF& window)
{
    return {(screen.width() - window.width()) / 2.0, (screen.height() - window.height()) / 2.0};
}

} // namespace hostrake

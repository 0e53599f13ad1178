#include "CenterForm.h"

#include "CenterPosition.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace hostrake {

void CenterForm(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QPointF at = centeredPosition(screen->geometry().size(), window.frameGeometry().size());
    // Whole pixels from here on: the exact position, rounded down.
    window.move(screen->geometry().topLeft()
                + QPoint(int(std::floor(at.x())), int(std::floor(at.y()))));
}

} // namespace hostrake

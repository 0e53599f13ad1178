/*
 * Places the window's frame centred on the primary screen: centeredPosition gives the offset
 * within the screen, and the screen's top-left corner turns it into desktop coordinates.
 */
#include "CenterForm.h"

#include "CenterPosition.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace hostrake {

void CenterForm(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QPointF at = centeredPosition(screen->geometry().size(), window.frameGeometry().size());
    window.move(screen->geometry().topLeft() + at.toPoint());
}

} // namespace hostrake

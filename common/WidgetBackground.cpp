#include "WidgetBackground.h"

#include <QPalette>
#include <QWidget>

namespace hostrake {

void SetBackgroundColour(QWidget& widget, const QColor& colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

} // namespace hostrake

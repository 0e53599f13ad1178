#include "WidgetBackground.h"

#include <QPalette>
#include <QWidget>

namespace hostrake {

void SetBackgroundColour(QWidget& widget, const QColor& colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    // Buttons and check boxes fill their background from the button colour,
    // not the window colour.
    palette.setColor(widget.backgroundRole(), colour);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

} // namespace hostrake

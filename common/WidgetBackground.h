#pragma once

class QColor;
class QWidget;

namespace hostrake {

// Paints a widget's background in one colour through its palette, so a skin
// or style can still change it later.
void SetBackgroundColour(QWidget& widget, const QColor& colour);

} // namespace hostrake

#pragma once

class QWidget;

namespace hostrake {

// Centres a window, frame included, on the primary screen.
void CenterForm(QWidget& window);

} // namespace hostrake

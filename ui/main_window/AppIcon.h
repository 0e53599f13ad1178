#pragma once

#include <QIcon>

namespace hostrake {

// The application icon: a rake gathering dots into one line, drawn in code
// so it scales to every size the window system asks for.
QIcon appIcon();

} // namespace hostrake

#pragma once

#include <QIcon>

namespace hostrake {

// The application icon: the desktop's icon theme first, so an installed
// theme can restyle it, then the copy built into the program.
QIcon appIcon();

} // namespace hostrake

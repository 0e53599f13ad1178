#pragma once

namespace hostrake {

// Makes the windows readable and usable through assistive technology (a
// screen reader, or any client of the platform's accessibility bus):
//  - the main window is a frame and the splash a dialog, so their titles are
//    announced, and a list's open context menu is among the main window's
//    children while it is open;
//  - the cells of both lists are check boxes: they report whether they can
//    be and are ticked, their "Toggle" action ticks and unticks them, and a
//    changed tick is announced;
//  - the progress bar is a plain display, without the "Increase" and
//    "Decrease" actions an adjustable value would offer.
// Installs itself once; later calls do nothing.
void InstallWindowAccessibility();

} // namespace hostrake

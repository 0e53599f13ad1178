#pragma once

namespace hostrake {

class ItemList;
class Dialogs;
class CommonDialog;
class WindowPointer;
class EventPump;
class ProgressSink;
class Clipboard;

// What the main window gives its command handlers: its two lists, its
// controls and every modal or environmental service they use. The window
// builds it from real widgets; tests build it from fakes.
struct CommandContext {
    ItemList& urlList;    // ListView1
    ItemList& resultList; // ListView2
    Dialogs& dialogs;
    CommonDialog& commonDialog; // CommonDialog1
    WindowPointer& pointer;
    EventPump& pump;
    ProgressSink& progress; // ProgressBar1
    Clipboard& clipboard;
};

} // namespace hostrake

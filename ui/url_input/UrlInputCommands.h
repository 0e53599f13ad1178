#pragma once

#include "CommandContext.h"

#include <QStringList>

namespace hostrake {

// The commands that fill and thin the URL list.
class UrlInputCommands {
public:
    explicit UrlInputCommands(const CommandContext& context)
        : m_c(context)
    {
    }

    void PushButton13_Click(); // "Load URLs From Text File"
    void PushButton4_Click();  // "Add One URL To List"
    void PushButton5_Click();  // "Load Sample/Example URLs"
    void PushButton11_Click(); // "Clear List"
    void PushButton17_Click(); // "Remove Entries Containing X"
    void PushButton3_Click();  // "Remove Entries Not Containing X"

    // Beside the buttons: files dropped on the URL list are loaded one after
    // the other, each as "Load URLs From Text File" loads it; pasted text is
    // cut into lines as a file is.
    void ListView1_OLEDragDrop(const QStringList& paths);
    void ListView1_Paste();

    // The three URLs "Load Sample/Example URLs" appends, in order. Each
    // reduces to a different domain, so together they show what the
    // extraction does.
    static QStringList sampleUrls();

private:
    void filter(const QString& handlerName, const QString& prompt,
                void (*routine)(ItemList&, const QString&));

    CommandContext m_c;
};

} // namespace hostrake

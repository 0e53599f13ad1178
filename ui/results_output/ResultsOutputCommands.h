#pragma once

#include "CommandContext.h"

#include <QString>

namespace hostrake {

class Statements;

// The commands that get the results out of the result list.
class ResultsOutputCommands {
public:
    explicit ResultsOutputCommands(const CommandContext& context) : m_c(context) {}

    void PushButton6_Click();  // "Save Results As Text File"
    void PushButton12_Click(); // "Save As Comma Delimited"
    void PushButton1_Click();  // "Copy To Results Clipboard"
    void PushButton9_Click();  // "Clear Results"

    // The save dialog's filter: two entries, descriptions and patterns
    // separated by bars.
    static QString saveFilter()
    {
        return QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");
    }
    // Long names, Explorer style, multiple selection, read-only box ticked.
    // No overwrite prompt of the dialog's own: the command asks by itself.
    static constexpr quint32 saveFlags = 0x280201;

private:
    // The steps both saves share: the save dialog, the overwrite question
    // and the busy pointer. Returns the path to write, or the empty text
    // when the user cancelled or declined.
    QString askForTarget(Statements& s);

    CommandContext m_c;
};

} // namespace hostrake

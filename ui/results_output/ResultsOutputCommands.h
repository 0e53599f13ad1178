#pragma once

#include "CommandContext.h"

#include <QString>

namespace hostrake {

class Statements;

// The commands that get the results out of the result list.
class ResultsOutputCommands {
public:
    explicit ResultsOutputCommands(const CommandContext& context)
        : m_c(context)
    {
    }

    void PushButton6_Click();  // "Save Results As Text File"
    void PushButton12_Click(); // "Save As Comma Delimited"
    void PushButton1_Click();  // "Copy To Results Clipboard"
    void PushButton9_Click();  // "Clear Results"

private:
    // The steps both saves share: the save dialog, the overwrite question
    // and the busy pointer. Returns the path to write, or the empty text
    // when the user cancelled or declined.
    QString askForTarget(Statements& s);

    CommandContext m_c;
};

} // namespace hostrake

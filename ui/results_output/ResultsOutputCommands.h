#pragma once

#include "CommandContext.h"

namespace hostrake {

// The commands that get the results out of the result list.
class ResultsOutputCommands {
public:
    explicit ResultsOutputCommands(const CommandContext& context) : m_c(context) {}

    void PushButton6_Click();  // "Save Results As Text File"
    void PushButton12_Click(); // "Save As Comma Delimited"
    void PushButton1_Click();  // "Copy To Results Clipboard"
    void PushButton9_Click();  // "Clear Results"

private:
    CommandContext m_c;
};

} // namespace hostrake

#pragma once

#include "CommandContext.h"

namespace hostrake {

// The commands that fill and thin the URL list.
class UrlInputCommands {
public:
    explicit UrlInputCommands(const CommandContext& context) : m_c(context) {}

    void PushButton13_Click(); // "Load URLs From Text File"
    void PushButton4_Click();  // "Add One URL To List"
    void PushButton5_Click();  // "Load Sample/Example URLs"
    void PushButton11_Click(); // "Clear List"
    void PushButton17_Click(); // "Remove Entries Containing X"
    void PushButton3_Click();  // "Remove Entries Not Containing X"

private:
    CommandContext m_c;
};

} // namespace hostrake

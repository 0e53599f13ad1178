#pragma once

#include "CommandRunner.h"

namespace hostrake {

// Runs the command as a real child process.
class ConsoleCommandRunner final : public CommandRunner {
public:
    QString output(const QString& commandLine, bool captureStdOut, bool captureStdErr) override;
};

} // namespace hostrake

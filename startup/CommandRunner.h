#pragma once

#include <QString>

namespace hostrake {

// Runs a console command line and returns what it printed (see
// GetCommandOutput for the arguments and the results).
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    virtual QString output(const QString& commandLine, bool captureStdOut, bool captureStdErr) = 0;
};

} // namespace hostrake

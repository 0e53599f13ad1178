#include "ConsoleCommandRunner.h"

#include "CmdOutput.h"

namespace hostrake {

QString ConsoleCommandRunner::output(const QString& commandLine, bool captureStdOut,
                                     bool captureStdErr, bool consoleConversion)
{
    return GetCommandOutput(commandLine, captureStdOut, captureStdErr, consoleConversion);
}

} // namespace hostrake

/*
 * Runs commands as real child processes through GetCommandOutput, using its default capture
 * bounds.
 */
#include "ConsoleCommandRunner.h"

#include "CmdOutput.h"

namespace hostrake {

QString ConsoleCommandRunner::output(const QString& commandLine, bool captureStdOut,
                                     bool captureStdErr)
{
    return GetCommandOutput(commandLine, captureStdOut, captureStdErr);
}

} // namespace hostrake

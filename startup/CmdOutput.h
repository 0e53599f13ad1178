#pragma once

#include <QString>

namespace hostrake {

// How much a captured command may print and how long it may run before the
// capture ends it. The online check needs one reply line, and its ping gives
// up after 3 seconds by itself.
struct CaptureBounds {
    qsizetype maxBytes = 16 * 1024;
    int maxMilliseconds = 6000;
};

// Runs a console command line as a child process and returns what it wrote
// to the chosen streams: everything up to the end of those streams, or the
// first `maxBytes` bytes, or what came within `maxMilliseconds`, whichever
// ends first. A child still running then is killed and reaped, so the
// capture never hangs on a child and leaves no zombie behind; a child that
// closes its streams but keeps running is not waited for.
//
// The command line is split into arguments without a shell (double quotes
// group words; see QProcess::splitCommand) and the program is found through
// PATH. The child reads its standard input from /dev/null; a stream that is
// not captured goes to /dev/null as well. The bytes are decoded as UTF-8,
// the system's text encoding for console programs too; a character split
// between two reads comes out whole and invalid bytes become replacement
// characters.
//
// Written on posix_spawn and a pipe rather than QProcess: QProcess in Qt 6.4
// reports the end of a captured stream only once the child has exited, so
// it cannot tell a child that closed its output and runs on.
//
// Returns the captured text (possibly empty), the text of FailedToStartText
// when the program cannot be started, or the empty text when the pipe
// cannot be made. Throws
// RuntimeFailure 5 when neither stream is to be captured. Pending window
// events run while the output is awaited.
QString GetCommandOutput(const QString& commandLine, bool captureStdOut = true,
                         bool captureStdErr = false, const CaptureBounds& bounds = {});

inline QString FailedToStartText()
{
    return QStringLiteral("Failed to create process, check the path of the command line.");
}

} // namespace hostrake

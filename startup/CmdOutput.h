#pragma once

#include <QString>

namespace hostrake {

// Runs a console command line as a child process and returns everything it
// wrote to the chosen streams, once it has closed them.
//
// The command line is split into arguments without a shell (double quotes
// group words; see QProcess::splitCommand) and the program is found through
// PATH. The child reads its standard input from /dev/null; a stream that is
// not captured goes to /dev/null as well. The bytes are decoded as UTF-8,
// the system's text encoding, so a character split between two reads comes
// out whole and invalid bytes become replacement characters;
// `consoleConversion` is kept for callers written for systems with a
// separate console code page and changes nothing here.
//
// Returns the captured text (possibly empty), the text of FailedToStartText
// when the program cannot be started, or the empty text when the pipe
// cannot be made. Throws RuntimeFailure 5 when neither stream is to be
// captured. Pending window events run before each read.
QString GetCommandOutput(const QString& commandLine, bool captureStdOut = true,
                         bool captureStdErr = false, bool consoleConversion = true);

inline QString FailedToStartText()
{
    return QStringLiteral("Failed to create process, check the path of the command line.");
}

} // namespace hostrake

#include "BatchCommand.h"
#include "BatchOptions.h"
#include "ResultFile.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

using namespace hostrake;

namespace {

// Ended by a signal: the unfinished -o file goes first, then the signal's
// own ending (the exit status tells it).
void endBySignal(int signal)
{
    ResultFile::removeUnfinished();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hostrake-batch"));
    QCoreApplication::setApplicationVersion(QStringLiteral(HOSTRAKE_VERSION));

    const BatchCommandLine line = ParseBatchCommandLine(QCoreApplication::arguments());
    switch (line.kind) {
    case BatchCommandLine::Print:
        std::fputs(line.text.toLocal8Bit().constData(), stdout);
        return 0;
    case BatchCommandLine::UsageError:
        // Every usage error exits with 2, as input and output failures exit with 1.
        std::fprintf(stderr, "hostrake-batch: %s\n", line.text.toLocal8Bit().constData());
        return 2;
    case BatchCommandLine::Run:
        break;
    }
    // A signal the caller ignores (a background job's SIGINT) stays ignored.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        if (std::signal(signal, endBySignal) == SIG_IGN)
            std::signal(signal, SIG_IGN);
    }
    return BatchCommand(line.options).run();
}

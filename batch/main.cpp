#include "BatchCommand.h"
#include "BatchOptions.h"
#include "ResultFile.h"

#include <QCoreApplication>

#include <cstdio>

using namespace hostrake;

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
    // Ended by a signal: the unfinished -o file goes first.
    ResultFile::removeUnfinishedOnSignals();
    return BatchCommand(line.options).run();
}

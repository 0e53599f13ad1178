#include "BatchCommand.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace hostrake;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hostrake-batch"));
    QCoreApplication::setApplicationVersion(QStringLiteral(HOSTRAKE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Reduces the URLs of text files (one per line) to their distinct domains, exactly as the "
        "Hostrake window does, and writes one result per line."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Write the result text file FILE (CR LF line "
                                                   "ends), replacing it only when complete."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption comma(QStringLiteral("comma"),
                                   QStringLiteral("Write all results on one comma-delimited line."));
    const QCommandLineOption count(
        QStringLiteral("count"),
        QStringLiteral("Write each result with the number of URLs that gave it, TAB-separated."));
    const QCommandLineOption quiet(
        QStringLiteral("quiet"),
        QStringLiteral("Report only the number of failures instead of each one."));
    parser.addOptions({output, comma, count, quiet});
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("Text files of URLs; - or none reads standard "
                                                "input."),
                                 QStringLiteral("[files...]"));
    parser.process(app);

    BatchOptions options;
    options.inputs = parser.positionalArguments();
    options.outputPath = parser.value(output);
    options.comma = parser.isSet(comma);
    options.count = parser.isSet(count);
    options.quiet = parser.isSet(quiet);
    if (parser.isSet(output) && options.outputPath.isEmpty()) {
        std::fputs("hostrake-batch: -o needs a file name\n", stderr);
        return 2;
    }
    return BatchCommand(options).run();
}

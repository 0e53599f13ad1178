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
        "Hostrake window does, and writes one result per line.\n"
        "Exit status: 0 when the run completed (URLs whose first label could not be taken are "
        "reported, not failures), 1 when an input could not be read or the output could not be "
        "written, 2 for a usage error."));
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
    // Every usage error exits with 2, as input and output failures exit with 1.
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "hostrake-batch: %s\nTry 'hostrake-batch --help' for more.\n",
                     parser.errorText().toLocal8Bit().constData());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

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

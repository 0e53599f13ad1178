#include "BatchCommand.h"
#include "ResultFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <thread>

using namespace hostrake;

namespace {

// Ended by a signal: the unfinished -o file goes first, then the signal's
// own ending (the exit status tells it).
void endBySignal(int signal)
{
    hostrake::ResultFile::removeUnfinished();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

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
    const QCommandLineOption json(
        QStringLiteral("json"),
        QStringLiteral("Write JSON Lines: one object per result with its text, its count and the "
                       "file and line of its first URL (standard input is \"-\"). A lone "
                       "surrogate is written as the escape of U+FFFD."));
    const QCommandLineOption null({QStringLiteral("0"), QStringLiteral("null")},
                                  QStringLiteral("End each result (or the comma-delimited line) "
                                                 "with NUL instead of a line end."));
    const QCommandLineOption sort(
        QStringLiteral("sort"),
        QStringLiteral("Order the results: first (first seen, the default), count (most URLs "
                       "first, first seen among equals) or text (UTF-16 code unit order)."),
        QStringLiteral("ORDER"));
    const QCommandLineOption registrable(
        QStringLiteral("registrable"),
        QStringLiteral("Instead of the window's reduction, give each URL's registrable domain by "
                       "the public suffix list (for lookups and blocklists); a line without a "
                       "scheme is read as a host; URLs with no host or an IP address are "
                       "reported."));
    // The registrable domain's rules, all meaningful only with --registrable.
    const QCommandLineOption suffixes(
        QStringLiteral("suffixes"),
        QStringLiteral("With --registrable: all (every rule of the list, the default: "
                       "foo.github.io stays whole) or icann (the ICANN rules only: github.io)."),
        QStringLiteral("RULES"));
    const QCommandLineOption suffixList(
        QStringLiteral("suffix-list"),
        QStringLiteral("With --registrable: read the public suffix list FILE (its published "
                       "text form) instead of the installed one."),
        QStringLiteral("FILE"));
    const QCommandLineOption ascii(
        QStringLiteral("ascii"),
        QStringLiteral("With --registrable: write internationalized domains in their ASCII "
                       "(punycode) form instead of Unicode."));
    const QCommandLineOption merge(
        QStringLiteral("merge"),
        QStringLiteral("The files are outputs of --count or --json runs over consecutive pieces "
                       "of one list, in order: write what one run over the whole list gives. "
                       "Only the first label carried over a URL whose label cannot be taken can "
                       "differ at a piece boundary."));
    const QCommandLineOption jobs(
        QStringLiteral("jobs"),
        QStringLiteral("Reduce on N threads (default: the number of cores); the output and the "
                       "reports are the same for every N."),
        QStringLiteral("N"));
    const QCommandLineOption maxLine(
        QStringLiteral("max-line-length"),
        QStringLiteral("Report a line longer than BYTES (K, M, G: binary multiples; 4K to "
                       "2147483647, default 1G) as FILE:LINE: line too long and skip it; exit 1."),
        QStringLiteral("BYTES"));
    parser.addOptions({output, comma, count, quiet, json, null, sort, registrable, suffixes,
                       suffixList, ascii, merge, jobs, maxLine});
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
    options.json = parser.isSet(json);
    options.nullEnds = parser.isSet(null);
    options.registrable = parser.isSet(registrable);
    options.merge = parser.isSet(merge);
    const QString order = parser.value(sort);
    if (order == QLatin1String("count"))
        options.order = ResultOrder::Count;
    else if (order == QLatin1String("text"))
        options.order = ResultOrder::Text;
    const char* conflict = !order.isEmpty() && order != QLatin1String("first")
                                   && options.order == ResultOrder::First
                               ? "--sort takes first, count or text"
                           : options.json && options.comma ? "--json and --comma exclude each other"
                           : options.merge && options.registrable
                               ? "--merge reads outputs, not URLs: leave out --registrable"
                               : nullptr;
    // More threads than this only cost memory: every one holds chunks in flight.
    constexpr int MaxJobs = 1024;
    bool jobsValid = true;
    options.jobs = parser.isSet(jobs) ? parser.value(jobs).toInt(&jobsValid)
                                      : int(std::max(1u, std::thread::hardware_concurrency()));
    if (!jobsValid || options.jobs < 1 || options.jobs > MaxJobs)
        conflict = "--jobs takes a number from 1 to 1024";
    if (parser.isSet(maxLine)) {
        QString bytes = parser.value(maxLine).trimmed().toUpper();
        const int shift = bytes.endsWith(u'K')   ? 10
                          : bytes.endsWith(u'M') ? 20
                          : bytes.endsWith(u'G') ? 30
                                                 : 0;
        if (shift > 0)
            bytes.chop(1);
        bool valid = false;
        const qint64 n = bytes.toLongLong(&valid);
        options.maxLineBytes = valid && n > 0 && n <= (qint64(1) << (31 - shift)) ? n << shift : -1;
        // A result is stored with a 31-bit length: no line may reach 2 GiB.
        if (options.maxLineBytes < hostrake::ByteLineReader::MinMaxLineBytes ||
            options.maxLineBytes >= qint64(1) << 31)
            conflict = "--max-line-length takes a size from 4K to 2147483647 bytes";
    }
    if (conflict) {
        std::fprintf(stderr, "hostrake-batch: %s\n", conflict);
        return 2;
    }
    // The rules of --registrable, checked together.
    RegistrableRules& rules = options.registrableRules;
    const QString ruleSet = parser.value(suffixes);
    rules.icannOnly = ruleSet == QLatin1String("icann");
    rules.ascii = parser.isSet(ascii);
    rules.suffixList = parser.value(suffixList);
    QString ruleProblem;
    QString problem;
    if ((parser.isSet(suffixes) || parser.isSet(suffixList) || rules.ascii) && !options.registrable)
        ruleProblem = QStringLiteral("--suffixes, --suffix-list and --ascii go with --registrable");
    else if (parser.isSet(suffixes) && !rules.icannOnly && ruleSet != QLatin1String("all"))
        ruleProblem = QStringLiteral("--suffixes takes all or icann");
    else if (parser.isSet(suffixList) && rules.suffixList.isEmpty())
        ruleProblem = QStringLiteral("--suffix-list needs a file name");
    else if (!rules.suffixList.isEmpty() &&
             !(problem = RegistrableDomain::suffixListProblem(rules.suffixList)).isEmpty())
        ruleProblem =
            QStringLiteral("--suffix-list ") + rules.suffixList + QStringLiteral(": ") + problem;
    if (!ruleProblem.isEmpty()) {
        std::fprintf(stderr, "hostrake-batch: %s\n", ruleProblem.toLocal8Bit().constData());
        return 2;
    }
    if (parser.isSet(output) && options.outputPath.isEmpty()) {
        std::fputs("hostrake-batch: -o needs a file name\n", stderr);
        return 2;
    }
    // A signal the caller ignores (a background job's SIGINT) stays ignored.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        if (std::signal(signal, endBySignal) == SIG_IGN)
            std::signal(signal, SIG_IGN);
    }
    return BatchCommand(options).run();
}

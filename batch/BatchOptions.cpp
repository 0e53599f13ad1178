/*
 * Turns hostrake-batch's arguments into a BatchCommandLine: text to print for --help or --version,
 * a usage message for a parse or option error, or else the filled BatchOptions. The Options struct
 * builds each QCommandLineOption once, so all() registers the same objects that read() later
 * queries. read() first copies every value, then checks them in a fixed order and returns only the
 * first problem. readSize and readRules are its helpers. Parsing uses parse() rather than
 * process(), so nothing here prints or ends the process: the caller acts on the returned kind.
 */
#include "BatchOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <thread>

namespace hostrake {

namespace {

// More threads than this only cost memory: every one holds chunks in flight.
constexpr int MaxJobs = 1024;

// Every option of the command, in the order --help lists them. A new option
// is a member here, one entry in all(), and a line in read().
struct Options {
    // Without -o the value is empty, and BatchCommand then writes to standard output; the check at
    // the end of read() rejects an explicit empty name for that reason.
    const QCommandLineOption output{{QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Write the result text file FILE (CR LF line "
                                                   "ends), replacing it only when complete."),
                                    QStringLiteral("FILE")};
    const QCommandLineOption comma{
        QStringLiteral("comma"), QStringLiteral("Write all results on one comma-delimited line.")};
    const QCommandLineOption count{
        QStringLiteral("count"),
        QStringLiteral("Write each result with the number of URLs that gave it, TAB-separated.")};
    const QCommandLineOption quiet{
        QStringLiteral("quiet"),
        QStringLiteral("Report only the number of failures instead of each one.")};
    const QCommandLineOption json{
        QStringLiteral("json"),
        QStringLiteral("Write JSON Lines: one object per result with its text, its count and the "
                       "file and line of its first URL (standard input is \"-\"). A lone "
                       "surrogate is written as the escape of U+FFFD.")};
    const QCommandLineOption null{{QStringLiteral("0"), QStringLiteral("null")},
                                  QStringLiteral("End each result (or the comma-delimited line) "
                                                 "with NUL instead of a line end.")};
    // Any value is accepted by the parser; read() maps it and rejects what it does not know.
    const QCommandLineOption sort{
        QStringLiteral("sort"),
        QStringLiteral("Order the results: first (first seen, the default), count (most URLs "
                       "first, first seen among equals) or text (UTF-16 code unit order)."),
        QStringLiteral("ORDER")};
    const QCommandLineOption find{
        QStringLiteral("find"),
        QStringLiteral("Read the files as free text (logs, HTML, CSV, JSON, mail) and take every "
                       "URL written in them: a scheme, ://, and what follows up to white space, "
                       "a control character or one of <>\"'`{}|\\^, without a final .,;:!? or "
                       "a final ) or ] that closes no bracket of the URL. Lines without a URL "
                       "add nothing.")};
    const QCommandLineOption registrable{
        QStringLiteral("registrable"),
        QStringLiteral("Instead of the window's reduction, give each URL's registrable domain by "
                       "the public suffix list (for lookups and blocklists); a line without a "
                       "scheme is read as a host; URLs with no host or an IP address are "
                       "reported.")};
    // The registrable domain's rules, all meaningful only with --registrable.
    const QCommandLineOption suffixes{
        QStringLiteral("suffixes"),
        QStringLiteral("With --registrable: all (every rule of the list, the default: "
                       "foo.github.io stays whole) or icann (the ICANN rules only: github.io)."),
        QStringLiteral("RULES")};
    const QCommandLineOption suffixList{
        QStringLiteral("suffix-list"),
        QStringLiteral("With --registrable: read the public suffix list FILE (its published "
                       "text form) instead of the installed one."),
        QStringLiteral("FILE")};
    const QCommandLineOption ascii{
        QStringLiteral("ascii"),
        QStringLiteral("With --registrable: write internationalized domains in their ASCII "
                       "(punycode) form instead of Unicode.")};
    const QCommandLineOption merge{
        QStringLiteral("merge"),
        QStringLiteral("The files are outputs of --count or --json runs over consecutive pieces "
                       "of one list, in order, also gzip, bzip2, xz or zstd compressed: write "
                       "what one run over the whole list gives. "
                       "Only the first label carried over a URL whose label cannot be taken can "
                       "differ at a piece boundary.")};
    const QCommandLineOption jobs{
        QStringLiteral("jobs"),
        QStringLiteral("Reduce on N threads (default: the number of cores); the output and the "
                       "reports are the same for every N."),
        QStringLiteral("N")};
    const QCommandLineOption maxLine{
        QStringLiteral("max-line-length"),
        QStringLiteral("Report a line longer than BYTES (K, M, G: binary multiples; 4K to "
                       "2147483647, default 1G) as FILE:LINE: line too long and skip it; exit 1."),
        QStringLiteral("BYTES")};

    // The order of this list is the order --help shows, so a new option goes where it should
    // appear.
    QList<QCommandLineOption> all() const
    {
        return {output,      comma,    count,      quiet, json,  null, sort,   find,
                registrable, suffixes, suffixList, ascii, merge, jobs, maxLine};
    }

    // The options as given; a usage error's message, or an empty one.
    QString read(const QCommandLineParser& parser, BatchOptions& options) const
    {
        // No file names leave this empty; BatchCommand then reads standard input as "-".
        options.inputs = parser.positionalArguments();
        options.outputPath = parser.value(output);
        options.comma = parser.isSet(comma);
        options.count = parser.isSet(count);
        options.quiet = parser.isSet(quiet);
        options.json = parser.isSet(json);
        options.nullEnds = parser.isSet(null);
        options.registrable = parser.isSet(registrable);
        options.merge = parser.isSet(merge);
        options.find = parser.isSet(find);
        bool jobsValid = true;
        // hardware_concurrency() can return 0 when the count is unknown, so the default is at
        // least 1. A non-numeric --jobs makes toInt return 0 and clear jobsValid, which the range
        // check below reports.
        options.jobs = parser.isSet(jobs) ? parser.value(jobs).toInt(&jobsValid)
                                          : int(std::max(1u, std::thread::hardware_concurrency()));
        // Unset gives an empty string. A value other than count or text leaves the order as it
        // was, which the --sort check below relies on to spot it.
        const QString order = parser.value(sort);
        if (order == QLatin1String("count"))
            options.order = ResultOrder::Count;
        else if (order == QLatin1String("text"))
            options.order = ResultOrder::Text;

        // One message even when several apply: the first of these.
        if (parser.isSet(maxLine) && !readSize(parser.value(maxLine), options.maxLineBytes))
            return QStringLiteral("--max-line-length takes a size from 4K to 2147483647 bytes");
        // The message's 1024 must stay equal to MaxJobs.
        if (!jobsValid || options.jobs < 1 || options.jobs > MaxJobs)
            return QStringLiteral("--jobs takes a number from 1 to 1024");
        // A non-empty value that set no other order is an error unless it is literally "first".
        if (!order.isEmpty() && order != QLatin1String("first") &&
            options.order == ResultOrder::First)
            return QStringLiteral("--sort takes first, count or text");
        if (options.json && options.comma)
            return QStringLiteral("--json and --comma exclude each other");
        if (options.merge && options.registrable)
            return QStringLiteral("--merge reads outputs, not URLs: leave out --registrable");
        if (options.merge && options.find)
            return QStringLiteral("--merge reads outputs, not text: leave out --find");
        // The if's initializer keeps problem scoped to this check; an empty string means the rules
        // are fine.
        if (QString problem = readRules(parser, options); !problem.isEmpty())
            return problem;
        // Rejected here because an empty path would otherwise silently mean standard output.
        if (parser.isSet(output) && options.outputPath.isEmpty())
            return QStringLiteral("-o needs a file name");
        return {};
    }

    // A size in bytes, with K, M or G for binary multiples, within what a
    // line may be: a result is stored with a 31-bit length.
    static bool readSize(QString text, qint64& bytes)
    {
        // Trimming and upper-casing accept forms such as " 1g " or "4k" alike.
        text = text.trimmed().toUpper();
        const int shift = text.endsWith(u'K')   ? 10
                          : text.endsWith(u'M') ? 20
                          : text.endsWith(u'G') ? 30
                                                : 0;
        // "4K" becomes "4" with shift 10; a bare number keeps shift 0 and is taken as bytes.
        if (shift > 0)
            text.chop(1);
        bool valid = false;
        const qint64 n = text.toLongLong(&valid);
        // The bound on n keeps n << shift well inside qint64: "2G" passes here (n 2, bound 2) but
        // gives 1 << 31, which the line below refuses; "3G" already fails here.
        if (!valid || n <= 0 || n > (qint64(1) << (31 - shift)))
            return false;
        // Example: "4K" gives 4 << 10 = 4096, the help's stated minimum.
        bytes = n << shift;
        // The upper bound is exclusive, so 2147483647 is the largest accepted size and "1G"
        // (1073741824) passes.
        return bytes >= ByteLineReader::MinMaxLineBytes && bytes < qint64(1) << 31;
    }

    // The rules of --registrable, checked together.
    QString readRules(const QCommandLineParser& parser, BatchOptions& options) const
    {
        // The rules are written into options even when --registrable is absent; the check below
        // then rejects any of them having been given.
        RegistrableRules& rules = options.registrableRules;
        const QString ruleSet = parser.value(suffixes);
        // Only the exact value "icann" restricts the rules; unset or any other value leaves all
        // rules, and a wrong value is caught two checks down.
        rules.icannOnly = ruleSet == QLatin1String("icann");
        rules.ascii = parser.isSet(ascii);
        rules.suffixList = parser.value(suffixList);
        // --ascii counts as given through rules.ascii, the other two through isSet, so an empty
        // --suffix-list= is caught here too.
        if ((parser.isSet(suffixes) || parser.isSet(suffixList) || rules.ascii) &&
            !options.registrable)
            return QStringLiteral("--suffixes, --suffix-list and --ascii go with --registrable");
        if (parser.isSet(suffixes) && !rules.icannOnly && ruleSet != QLatin1String("all"))
            return QStringLiteral("--suffixes takes all or icann");
        if (parser.isSet(suffixList) && rules.suffixList.isEmpty())
            return QStringLiteral("--suffix-list needs a file name");
        // The file is checked now, so a missing or malformed list is a usage error before any
        // input is read; an empty problem means it can be used.
        if (!rules.suffixList.isEmpty()) {
            const QString problem = RegistrableDomain::suffixListProblem(rules.suffixList);
            if (!problem.isEmpty())
                return QStringLiteral("--suffix-list ") + rules.suffixList + QStringLiteral(": ") +
                       problem;
        }
        return {};
    }
};

} // namespace

// Help and version come before read(), so --help with otherwise invalid options still prints the
// help.
BatchCommandLine ParseBatchCommandLine(const QStringList& arguments)
{
    // A fresh parser per call: nothing is shared between calls.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Reduces the URLs of text files (one per line) to their distinct domains, exactly as the "
        "Hostrake window does, and writes one result per line.\n"
        "Input that arrives over time (tail -f LOG | hostrake-batch) gives its new results, "
        "flushed, whenever it makes the command wait; --count, --json, --sort=count, "
        "--sort=text and -o write everything at the end.\n"
        "Exit status: 0 when the run completed (URLs whose first label could not be taken are "
        "reported, not failures), 1 when an input could not be read or the output could not be "
        "written, 2 for a usage error."));
    parser.addHelpOption();
    parser.addVersionOption();
    const Options options;
    parser.addOptions(options.all());
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("Text files of URLs, also gzip, bzip2, xz or "
                                                "zstd compressed (known by their first bytes); "
                                                "- or none reads standard input."),
                                 QStringLiteral("[files...]"));
    BatchCommandLine line;
    // parse() fails on an unknown option or a missing option value; the hint line follows Qt's own
    // error text.
    if (!parser.parse(arguments)) {
        line.kind = BatchCommandLine::UsageError;
        line.text = parser.errorText() + QStringLiteral("\nTry 'hostrake-batch --help' for more.");
        return line;
    }
    // addHelpOption also registers --help-all, so both print the same help text here.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        line.kind = BatchCommandLine::Print;
        line.text = parser.helpText();
        return line;
    }
    // The version line is built from the name and version the application object holds, ending in
    // a newline like the help text.
    if (parser.isSet(QStringLiteral("version"))) {
        line.kind = BatchCommandLine::Print;
        line.text = QCoreApplication::applicationName() + QLatin1Char(' ') +
                    QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return line;
    }
    // An empty message leaves kind at its default and the options ready to run; any message turns
    // the result into a usage error.
    line.text = options.read(parser, line.options);
    if (!line.text.isEmpty())
        line.kind = BatchCommandLine::UsageError;
    return line;
}

} // namespace hostrake

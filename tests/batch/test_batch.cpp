/*
 * Tests the hostrake-batch command in process and as a separate program. Results are checked byte
 * for byte against what the window's load, extract and save steps give, across encodings, line
 * ends, output forms, sorting, registrable domains, find and merge modes, parallel jobs and
 * compressed input. Other tests make inputs, outputs and finishing calls fail and check that an
 * existing output file is left as it was with no temporary file beside it. The helpers above the
 * class write inputs, read outputs and run the command with its output and reports caught in
 * temporary streams.
 */
#include "BatchCommand.h"
#include "BatchExtraction.h"
#include "BatchOptions.h"
#include "Compressed.h"
#include "DistinctResults.h"
#include "ExtractionRun.h"
#include "Fakes.h"
#include "FileToList.h"
#include "ParallelExtraction.h"
#include "ResultBytes.h"
#include "UrlGenerator.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace hostrake;

namespace {

// A file that cannot be opened reads as empty, so a missing output compares equal to an empty
// expectation.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// On a failed open QVERIFY returns from this helper only; the calling test goes on and fails at a
// later comparison.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The batch program is looked for beside the test binary.
QString batchProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/hostrake-batch");
}

// Lines glued from pieces that steer every step (placeholders, numeric
// labels, doubled slashes, failures that carry the label, bytes past ASCII):
// ASCII lines take the byte path, the others the exact one.
QByteArray oddLines()
{
    const char* const pieces[] = {"http://",         "HTTP://", "//",       "/",    ".",
                                  "||||HTPPPZZ||11", "www",     "Ab",       "10",   "1e5",
                                  " 2,5 ",           "-",       "\xC3\xA9", "\xFF", "\xE2\x82"};
    QByteArray odd;
    // A fixed seed gives the same 20000 lines on every run, so a failure can be repeated.
    quint32 seed = 12;
    // The loop step appends the newline, so every line, the last included, ends with '\n'.
    for (int line = 0; line < 20000; ++line, odd += '\n') {
        for (int n = 1 + line % 7; n > 0; --n) {
            // One linear congruential step; its upper bits below pick one of the 15 pieces.
            seed = seed * 1103515245u + 12345u;
            odd += pieces[(seed >> 16) % std::size(pieces)];
        }
    }
    return odd;
}

// Runs the command in this process; returns its exit code, output and reports.
std::tuple<int, QByteArray, QByteArray> runInProcess(const BatchOptions& options)
{
    // The command writes through FILE streams, so temporary files stand in for standard output and
    // the report stream.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = BatchCommand(options, out, err).run();
    // The command leaves each stream at its end, so it is read from offset 0; QFile does not close
    // a handle it was given by default, so fclose releases it afterwards.
    const auto take = [](std::FILE* f) {
        QFile file;
        file.open(f, QIODevice::ReadOnly);
        file.seek(0);
        QByteArray bytes = file.readAll();
        file.close();
        std::fclose(f);
        return bytes;
    };
    return {status, take(out), take(err)};
}

} // namespace

// m_dir is shared by every test of the class and removed with it; tests that count the files in
// their folder make their own QTemporaryDir instead.
class TestBatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void distinctResultsKeepOrderAndCounts();
    void sameResultsAsTheWindow_data();
    void sameResultsAsTheWindow();
    void standardInputAndCounts();
    void failuresNameFileAndLine();
    void missingInput();
    void outputKeptWhenAnInputFails_data();
    void outputKeptWhenAnInputFails();
    void usageErrorsExitWithTwo();
    void commandLine_data();
    void commandLine();
    void outputIsReplacedOnlyWhenComplete();
    void outputKeptWhenFinishingFails_data();
    void outputKeptWhenFinishingFails();
    void resultPastStorableLengthIsALineTooLong_data();
    void resultPastStorableLengthIsALineTooLong();
    void pipelineModes_data();
    void pipelineModes();
    void piecesMergedGiveOneRun();
    void jobsChangeNothing_data();
    void jobsChangeNothing();
    void compressedInput_data();
    void compressedInput();
    void liveInputIsWrittenBeforeWaiting_data();
    void liveInputIsWrittenBeforeWaiting();

private:
    QTemporaryDir m_dir;
};

// Enough results to fill several arena blocks and grow the table many times,
// plus entries larger than a block, in first-seen order with exact counts.
void TestBatch::distinctResultsKeepOrderAndCounts()
{
    DistinctResults results;
    // 5 << 20 is 5,242,880 characters, larger than one block.
    const QString huge(5 << 20, QLatin1Char('h'));
    const QString hugeToo = huge + QLatin1Char('!');
    QStringList expected;
    // Three rounds of the same texts give each of them a count of 3.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 300000; ++i) {
            const QString text = QStringLiteral("host%1.example").arg(i);
            results.add(text);
            if (round == 0)
                expected.append(text);
            // The two huge texts come in once per round right after host1000, so they too count 3
            // and sit after host1000 in first-seen order.
            if (i == 1000) {
                results.add(huge);
                results.add(hugeToo);
                if (round == 0)
                    expected << huge << hugeToo;
            }
        }
    }
    // Two different lone surrogates, the first added twice, must stay two results with counts 2
    // and 1.
    results.add(QString(QChar(0xD800)));
    results.add(QString(QChar(0xD801)));
    results.add(QString(QChar(0xD800)));
    expected << QString(QChar(0xD800)) << QString(QChar(0xD801));

    // 300000 host texts, two huge ones and two surrogates: 300004 results.
    QCOMPARE(results.size(), expected.size());
    qsizetype i = 0;
    bool allMatch = true;
    QList<qint64> lastCounts;
    results.forEach([&](const DistinctResults::Result& r) {
        // Results are folded into allMatch rather than checked with QCOMPARE, which inside the
        // lambda would return only from the lambda.
        allMatch = allMatch && r.text() == expected[i];
        // The last two entries are the surrogates, whose counts are collected and compared apart
        // from the rest.
        if (i >= expected.size() - 2)
            lastCounts.append(r.count);
        else
            allMatch = allMatch && r.count == 3;
        ++i;
    });
    QVERIFY(allMatch);
    QCOMPARE(lastCounts, (QList<qint64>{2, 1}));
}

void TestBatch::sameResultsAsTheWindow_data()
{
    QTest::addColumn<QList<QByteArray>>("files");
    QStringList generated = bench::generateUrls(30000, 0.2, 7);
    QTest::newRow("mixed line ends and failures")
        << QList<QByteArray>{"http://www.a.org/x\r\nhttp://mail.a.org/\rhttp://\n\n"
                             "HTTP://10.0.0.1/\r\n  http://www.b.org/  \r\nwww.c.org/p"};
    QTest::newRow("label carried over into the next file")
        << QList<QByteArray>{"http://www.example.com/\n", "http://www.example.org//\n"};
    QTest::newRow("byte-order marks") << QList<QByteArray>{
        "\xEF\xBB\xBFhttp://www.a.org/\n",
        QByteArray("\xFF\xFEh\0t\0t\0p\0:\0/\0/\0w\0w\0w\0.\0a\0.\0o\0r\0g\0\n\0", 36)};
    // Lone surrogates (only a UTF-16 file can hold them) keep texts apart
    // that the file encoding would write alike.
    const QString lone = QStringLiteral("http://www.a") + QChar(0xD800) +
                         QStringLiteral(".org/\n") + QStringLiteral("http://www.a") +
                         QChar(0xD801) + QStringLiteral(".org/\n") +
                         QStringLiteral("http://www.b\U0001F600.org/\n");
    QByteArray utf16("\xFF\xFE", 2);
    // The string's UTF-16 code units, two bytes each, follow the little-endian mark.
    utf16.append(reinterpret_cast<const char*>(lone.utf16()), lone.size() * 2);
    QTest::newRow("lone surrogates") << QList<QByteArray>{utf16};
    QTest::newRow("invalid UTF-8")
        << QList<QByteArray>{"http://www.\xC3\x28.org/\nhttp://b\xE2\x82.org\n"};
    QTest::newRow("odd pieces") << QList<QByteArray>{oddLines()};
    // Results that are one stretch of the URL, several stretches, lower-cased,
    // empty, or kept whole for a numeric label; a scheme holding a dot.
    QTest::newRow("stretches of the URL") << QList<QByteArray>{
        "http://www.a.org/\nhttps://www.a.org/\nxhttp://www.a.org/\nhttp://ab.cab.ab.x.ab.org/\n"
        "hTTp://wWw.A.org/\nhttp://www./\nhttp://.a..b/\nhttp://1.5.1.org/\nHTTP://2e3.X.2e3.org\n"
        "a.b://www.c.org/\nhttp://www.a.org\nhttp://b.a.org/\nftp://ftp.x.ftp.org/"};
    QTest::newRow("generated") << QList<QByteArray>{generated.join(QLatin1Char('\n')).toUtf8(),
                                                    generated.mid(0, 5000).join("\r\n").toUtf8()};
}

// The batch command must give byte for byte what loading the same files in
// the window, running "Start Extracting" and saving would give.
void TestBatch::sameResultsAsTheWindow()
{
    QFETCH(QList<QByteArray>, files);
    QStringList paths;
    // One input file per entry of the row, named in0.txt, in1.txt and so on.
    for (int i = 0; i < files.size(); ++i) {
        paths.append(m_dir.filePath(QStringLiteral("in%1.txt").arg(i)));
        writeFile(paths.last(), files[i]);
    }

    test::FakeWindow w;
    for (const QString& p : paths)
        LoadFileToList(w.urls, p, w.dialogs, w.pump);
    PushButton2_Click(w.context);

    // Both save forms, one result per line and comma-delimited, are compared against the same
    // window results.
    for (bool comma : {false, true}) {
        BatchOptions options;
        options.inputs = paths;
        options.outputPath = m_dir.filePath(QStringLiteral("out.txt"));
        options.comma = comma;
        // Reports go to a temporary stream that is thrown away; only the exit code and the output
        // file are checked.
        std::FILE* err = std::tmpfile();
        QCOMPARE(BatchCommand(options, stdout, err).run(), 0);
        std::fclose(err);
        const QByteArray expected =
            comma ? CommaDelimitedBytes(w.texts(w.results)) : TextFileBytes(w.texts(w.results));
        QCOMPARE(readAll(options.outputPath), expected);
    }
}

void TestBatch::standardInputAndCounts()
{
    QProcess p;
    // With no input file named, the command reads standard input.
    p.start(batchProgram(), {QStringLiteral("--count")});
    // The first, second and fourth lines all give a.org, so it counts 3; results keep first-seen
    // order with a TAB before the count.
    p.write("http://www.a.org/1\nhttp://mail.a.org/2\nhttp://www.b.org/\nhttp://x.a.org\n");
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardOutput(), QByteArray("a.org\t3\nb.org\t1\n"));

    // "-" names standard input itself; the comma form puts every result on one line with a comma
    // after each, and the CRLF ends leave no CR behind.
    p.start(batchProgram(), {QStringLiteral("-"), QStringLiteral("--comma")});
    p.write("http://www.a.org/\r\nhttp://www.b.org/\r\n");
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.readAllStandardOutput(), QByteArray("a.org,b.org,\n"));
}

void TestBatch::failuresNameFileAndLine()
{
    const QString in = m_dir.filePath(QStringLiteral("fail.txt"));
    writeFile(in, "http://www.a.org/\r\n\r\nhttp://\r\nhttp://www.b.org//\n");
    QProcess p;
    p.start(batchProgram(), {in});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 0); // the window goes on and says "Done." too
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(in + QStringLiteral(":3: Subscript out of range")), qPrintable(err));
    QVERIFY2(err.contains(in + QStringLiteral(":4: Subscript out of range")), qPrintable(err));
    QCOMPARE(p.readAllStandardOutput(), QByteArray("a.org\n\nb.org//\n"));

    // Files not read as UTF-8 or as marked are told once each, not with --quiet.
    const QString cp = m_dir.filePath(QStringLiteral("cp1252.txt"));
    const QString u16 = m_dir.filePath(QStringLiteral("utf16.txt"));
    const QString bad = m_dir.filePath(QStringLiteral("bad.txt"));
    // Bytes here are not valid UTF-8, so this file is read as Windows-1252 and the note says so.
    writeFile(cp, "http://www.b\xFC\x63her.example/\nhttp://\xFF.x.org/\n");
    // No byte-order mark but NUL bytes every other place, read as UTF-16LE; the explicit length
    // keeps the NULs: 8 characters of two bytes give 16.
    writeFile(u16, QByteArray("w\0.\0a\0.\0o\0r\0g\0\n\0", 16));
    // Three invalid sequences, each replaced by U+FFFD and counted in the note.
    writeFile(bad, "http://www.\xC3\xBC.org/\n\xFF\xFE\n\xC3\n");
    p.start(batchProgram(), {cp, u16, bad});
    QVERIFY(p.waitForFinished());
    // Each file's note appears once, prefixed by the program's name, in the order the files were
    // given.
    QCOMPARE(p.readAllStandardError(), "hostrake-batch: " + cp.toUtf8() +
                                           ": read as Windows-1252 (not valid UTF-8)\n"
                                           "hostrake-batch: " +
                                           u16.toUtf8() +
                                           ": read as UTF-16LE without a byte-order mark\n"
                                           "hostrake-batch: " +
                                           bad.toUtf8() +
                                           ": 3 invalid byte sequences replaced by U+FFFD\n");
    QCOMPARE(p.readAllStandardOutput(), "b\xC3\xBC\x63her.example\nx.org\nwaorg\n\xC3\xBC.org\n"
                                        "\xEF\xBF\xBD\xEF\xBF\xBD\n\xEF\xBF\xBD\n");

    p.start(batchProgram(), {QStringLiteral("--quiet"), in, cp});
    QVERIFY(p.waitForFinished());
    // With --quiet the per-line reports and the encoding note give way to one total: the two
    // failures of fail.txt.
    QCOMPARE(p.readAllStandardError(), QByteArray("hostrake-batch: 2 failures\n"));
}

void TestBatch::missingInput()
{
    const QString in = m_dir.filePath(QStringLiteral("ok.txt"));
    writeFile(in, "http://www.a.org/\n");
    QProcess p;
    // A missing file and a folder stand among the inputs; each gets its system reason, the
    // readable file is still processed, and the exit code becomes 1.
    p.start(batchProgram(), {m_dir.filePath(QStringLiteral("missing.txt")), in, m_dir.path()});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("missing.txt: No such file or directory")),
             qPrintable(err));
    QVERIFY2(err.contains(m_dir.path() + QStringLiteral(": Is a directory")), qPrintable(err));
    QCOMPARE(p.readAllStandardOutput(), QByteArray("a.org\n"));
}

void TestBatch::outputKeptWhenAnInputFails_data()
{
    QTest::addColumn<QString>("failing"); // relative to the folder, or absolute
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("missing") << QStringLiteral("missing.txt")
                             << QByteArray("No such file or directory");
    QTest::newRow("folder") << QStringLiteral(".") << QByteArray("Is a directory");
    // The test makes this file write-only for its owner, so reading it is denied to any user but
    // root.
    QTest::newRow("unreadable") << QStringLiteral("secret.txt") << QByteArray("Permission denied");
    // Opens, even as root, but every read fails.
    QTest::newRow("read fails") << QStringLiteral("/proc/self/clear_refs")
                                << QByteArray(geteuid() == 0 ? "Invalid argument"
                                                             : "Permission denied");
}

// With -o the old file stays as it was when any input fails, and nothing is
// left beside it.
void TestBatch::outputKeptWhenAnInputFails()
{
    QFETCH(QString, failing);
    QFETCH(QByteArray, reason);
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    writeFile(secret, "http://www.s.org/\n");
    // Only the owner's write permission is left, so the open for reading fails.
    QFile::setPermissions(secret, QFile::WriteOwner);
    // Root reads the file anyway, so this row cannot fail an input and is skipped.
    if (failing == QLatin1String("secret.txt") && geteuid() == 0)
        QSKIP("root reads any file");
    const QString in = dir.filePath(QStringLiteral("ok.txt"));
    writeFile(in, "http://www.a.org/\n");
    const QString out = dir.filePath(QStringLiteral("kept.txt"));
    writeFile(out, "old\r\n");
    // Hidden names are listed too, so a leftover temporary file beside the output would show up in
    // the later comparison.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // QDir::filePath keeps an absolute name as it is, so the /proc row passes through unchanged.
    const QString path = QDir(dir.path()).filePath(failing);

    QProcess p;
    // The readable input comes before and after the failing one, so there are results to write,
    // yet the old file must stay.
    p.start(batchProgram(), {QStringLiteral("-o"), out, in, path, in});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 1);
    const QByteArray err = p.readAllStandardError();
    // The failing input's report comes last and ends with the system's reason.
    QVERIFY2(err.endsWith(QByteArray(": " + reason + "\n")), err.constData());
    QCOMPARE(readAll(out), QByteArray("old\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), files);
}

void TestBatch::usageErrorsExitWithTwo()
{
    // Unknown option, empty or missing -o name, job counts that are zero, negative, not a number
    // or too large for an int, and line limits rejected both low and high; 4095 is rejected while
    // 4k is accepted in pipelineModes.
    const QList<QStringList> usages{{QStringLiteral("--no-such-option")},
                                    {QStringLiteral("-o"), QString()},
                                    {QStringLiteral("-o")},
                                    {QStringLiteral("--jobs=0")},
                                    {QStringLiteral("--jobs"), QStringLiteral("-2")},
                                    {QStringLiteral("--jobs=four")},
                                    {QStringLiteral("--jobs=99999999999")},
                                    {QStringLiteral("--max-line-length=4095")},
                                    {QStringLiteral("--max-line-length=2G")}};
    for (const QStringList& arguments : usages) {
        QProcess p;
        p.start(batchProgram(), arguments);
        // Closing standard input means a row that was wrongly accepted as a run ends instead of
        // waiting for input.
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 2);
    }
}

// What each command line asks for; of several usage errors, the first
// checked is told.
void TestBatch::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Besides marking a row that must parse as a run, an empty error here leaves jobs at 0, and
    // only a positive jobs value makes the test check the parsed options.
    QTest::addColumn<QString>("error"); // empty: a run
    QTest::addColumn<int>("jobs");
    const auto row = [](const char* name, const QStringList& arguments, const char* error,
                        int jobs = 0) {
        QTest::newRow(name) << arguments << QString::fromUtf8(error) << jobs;
    };
    row("files and modes", {"--count", "--sort=count", "--jobs", "3", "a.txt", "-"}, "", 3);
    row("unknown option", {"--bogus"},
        "Unknown option 'bogus'.\nTry 'hostrake-batch --help' for more.");
    row("sort", {"--sort=size"}, "--sort takes first, count or text");
    row("json and comma", {"--json", "--comma"}, "--json and --comma exclude each other");
    row("merge and registrable", {"--merge", "--registrable"},
        "--merge reads outputs, not URLs: leave out --registrable");
    row("merge and find", {"--find", "--merge"},
        "--merge reads outputs, not text: leave out --find");
    // --jobs is checked before --sort and before the --json and --comma clash, so only its message
    // is told.
    row("jobs before the rest", {"--jobs=0", "--sort=x", "--json", "--comma"},
        "--jobs takes a number from 1 to 1024");
    row("jobs past the limit", {"--jobs=1025"}, "--jobs takes a number from 1 to 1024");
    row("empty output name", {"-o", ""}, "-o needs a file name");
    // With the same empty -o name as the row above, the --json and --comma clash is told instead,
    // so the file name is checked after it.
    row("others before the output name", {"-o", "", "--json", "--comma"},
        "--json and --comma exclude each other");
}

void TestBatch::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(int, jobs);
    // The parser takes a full argument list whose first entry is the program's name.
    arguments.prepend(QStringLiteral("hostrake-batch"));
    const BatchCommandLine line = ParseBatchCommandLine(arguments);
    QCOMPARE(line.text, error);
    // The kind follows from the row: a message means a usage error, no message a run.
    QCOMPARE(line.kind, error.isEmpty() ? BatchCommandLine::Run : BatchCommandLine::UsageError);
    if (jobs > 0) {
        QCOMPARE(line.options.jobs, jobs);
        QVERIFY(line.options.count);
        QCOMPARE(line.options.order, ResultOrder::Count);
        QCOMPARE(line.options.inputs, QStringList({"a.txt", "-"}));
    }
}

// A write that fails part-way (here: the file size limit, as a full disk
// would) leaves the old file as it was and no temporary file behind.
void TestBatch::outputIsReplacedOnlyWhenComplete()
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("many.txt"));
    // 20000 URLs give far more than 4096 bytes of output, so the write must cross the limit.
    writeFile(in, bench::generateUrls(20000).join(QLatin1Char('\n')).toUtf8());
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    writeFile(out, "old content\r\n");

    QProcess p;
    // The modifier runs in the child before the program starts; with SIGXFSZ ignored, the write
    // past the limit fails with EFBIG ("File too large") instead of killing the process.
    p.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits of 4096 bytes for any file the child writes.
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    p.start(batchProgram(), {QStringLiteral("-o"), out, in});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(
        p.readAllStandardError().endsWith(QByteArray(": " + out.toUtf8() + ": File too large\n")));
    QCOMPARE(readAll(out), QByteArray("old content\r\n"));
    // Only the input and the old output remain, so no temporary file was left.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // in and out only

    // A full disk, through -o and through standard output.
    p.setChildProcessModifier({});
    for (bool toFile : {true, false}) {
        // /dev/full fails every write with ENOSPC, once as the -o target and once as standard
        // output.
        p.setStandardOutputFile(toFile ? QString() : QStringLiteral("/dev/full"));
        p.start(batchProgram(), toFile ? QStringList{"-o", "/dev/full", in} : QStringList{in});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(p.readAllStandardError().endsWith(": No space left on device\n"));
    }
    // Live input that stays open, compressed and then silent: the failed
    // write still ends the run.
    p.start(batchProgram(), QStringList());
    p.write(test::Compress("http://www.a.org/\n", u"gzip"_qs));
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 1);
}

void TestBatch::outputKeptWhenFinishingFails_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("call");
    QTest::newRow("flush to disk fails") << QByteArray("HOSTRAKE_FAIL") << QByteArray("fdatasync");
    QTest::newRow("naming the new file fails")
        << QByteArray("HOSTRAKE_FAIL") << QByteArray("linkat");
    QTest::newRow("rename fails") << QByteArray("HOSTRAKE_FAIL") << QByteArray("rename");
    QTest::newRow("SIGTERM before the rename")
        << QByteArray("HOSTRAKE_SIGNAL_AT") << QByteArray("rename");
}

// A failure while the new file is finished (made with a preloaded shim) is
// reported with the system's reason and exit 1; SIGTERM ends the command by
// the signal. Either way the old file stays and no temporary file is left.
void TestBatch::outputKeptWhenFinishingFails()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, call);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.txt"));
    writeFile(in, "http://www.a.org/\n");
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    writeFile(out, "old\r\n");
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // FAULT_SHIM names the shim library built with the tests; the two variables below tell it
    // which call to fail or signal at.
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAULT_SHIM));
    environment.insert(QString::fromLatin1(variable), QString::fromLatin1(call));
    // The option is appended so that, in AddressSanitizer builds, the preloaded shim ahead of the
    // sanitizer runtime does not stop the program.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":verify_asan_link_order=0"));
    p.setProcessEnvironment(environment);
    p.start(batchProgram(), {QStringLiteral("-o"), out, in});
    QVERIFY(p.waitForFinished());
    if (variable == "HOSTRAKE_FAIL") {
        // The shim fails its call with EIO, whose text "Input/output error" must end the report.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QByteArray err = p.readAllStandardError();
        QVERIFY2(err.endsWith(": Input/output error\n"), err.constData());
    } else {
        // Ended by SIGTERM, the process is reported by QProcess as a crash rather than an exit
        // code.
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    }
    QCOMPARE(readAll(out), QByteArray("old\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), files);
}

void TestBatch::resultPastStorableLengthIsALineTooLong_data()
{
    QTest::addColumn<int>("jobs");
    QTest::newRow("one thread") << 1;
    QTest::newRow("two jobs") << 2;
}

// A result text longer than the results can store (2 GiB of UTF-8, here
// lowered to 8 code units) is reported as a line too long and kept out.
void TestBatch::resultPastStorableLengthIsALineTooLong()
{
    QFETCH(int, jobs);
    // The static limit is lowered for the test and restored before any comparison, since a failing
    // QCOMPARE returns and would leave it lowered.
    const qsizetype storable = UrlCounter::maxTextResult;
    UrlCounter::maxTextResult = 8;
    QStringList reports;
    const auto report = [&](const QString& source, qint64 line, const QString& description) {
        reports.append(source + ':' + QString::number(line) + ": " + description);
    };
    // In UTF-8 the first and third results take 6 bytes each, the second 14, which passes the
    // limit of 8; the first and third give the same result.
    const QStringList urls{u"http://www.\u00e9.org/"_qs,
                           u"http://www.\u00e9\u00e9\u00e9\u00e9\u00e9.com/"_qs,
                           u"http://www.\u00e9.org/x"_qs};
    QStringList results;
    BatchExtraction extraction(jobs, false, false);
    extraction.setFailureHandler(report);
    // Lines are numbered from 1 under the source name "f", so the second URL's report reads "f:2".
    for (int i = 0; i < urls.size(); ++i)
        extraction.add(urls[i], QStringLiteral("f"), i + 1);
    extraction.finish();
    extraction.results().forEach(
        [&](const DistinctResults::Result& r) { results.append(r.text()); });
    // The long-line count is taken before the limit is restored.
    const qint64 longLines = extraction.longLineCount();
    UrlCounter::maxTextResult = storable;
    QCOMPARE(reports, QStringList{"f:2: line too long"});
    QCOMPARE(results, QStringList{u"\u00e9.org"_qs});
    QCOMPARE(longLines, 1);
}

void TestBatch::pipelineModes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QByteArray>("errors");
    QTest::addColumn<int>("exitCode");
    // a.org appears once, b.org and c.org twice each, which the rows below sort and count.
    const QByteArray abc =
        "http://www.a.org/\nhttp://www.b.org/\nhttp://m.b.org/\nhttp://www.c.org\n"
        "http://x.c.org\n";
    QTest::newRow("sort by count, first seen among equals")
        << QStringList{"--sort=count", "--count"} << abc
        << QByteArray("b.org\t2\nc.org\t2\na.org\t1\n") << QByteArray() << 0;
    // UTF-16 order puts a character past U+FFFF before U+FF41; UTF-8 bytes would not.
    QTest::newRow("sort by code units")
        << QStringList{"--sort", "text"}
        << QByteArray("http://w.\xEF\xBD\x81.org\nhttp://w.\xF0\x9F\x98\x80.org\n"
                      "http://w.z.org\nhttp://w.a.org\n")
        << QByteArray("a.org\nz.org\n\xF0\x9F\x98\x80.org\n\xEF\xBD\x81.org\n") << QByteArray()
        << 0;
    // -0 ends each record with NUL instead of LF; each record "x.org", TAB, digit, NUL is 8 bytes,
    // 24 for three.
    QTest::newRow("NUL ends") << QStringList{"-0", "--count"} << abc
                              << QByteArray("a.org\t1\0b.org\t2\0c.org\t2\0", 24) << QByteArray()
                              << 0;
    QTest::newRow("NUL ends a comma line")
        << QStringList{"--null", "--comma", "--sort=text"} << abc
        << QByteArray("a.org,b.org,c.org,\0", 19) << QByteArray() << 0;
    // Quotes, backslashes, control characters, NUL and a lone surrogate
    // (from a UTF-16 file) all give valid JSON.
    const QString odd = QStringLiteral("\uFEFFhttp://w.\"\\\u0001\t\u0000\u00E9\n\n") +
                        QChar(0xD800) + QStringLiteral("x\n");
    QTest::newRow("JSON escapes")
        << QStringList{"--json"}
        << QByteArray(reinterpret_cast<const char*>(odd.utf16()), odd.size() * 2)
        << QByteArray("{\"result\":\"\\\"\\\\\\u0001\\t\\u0000\xC3\xA9\",\"count\":1,\"file\":\"-"
                      "\",\"line\":1}\n"
                      "{\"result\":\"\\ufffdx\",\"count\":1,\"file\":\"-\",\"line\":3}\n")
        << QByteArray() << 0;
    QTest::newRow("JSON escapes U+FEFF, which readers drop at a string's start")
        << QStringList{"--json"}
        << QByteArray("http://w.\xEF\xBB\xBF"
                      "a/\n")
        << QByteArray("{\"result\":\"\\ufeffa\",\"count\":1,\"file\":\"-\",\"line\":1}\n")
        << QByteArray() << 0;
    QTest::newRow("registrable domains")
        << QStringList{"--registrable", "--count", "--quiet"}
        << QByteArray("https://u:p@WWW.Example.CO.UK:8080/x\nhttp://news.example.co.uk/\n"
                      "http://a.b.example.com/\nhttp://foo.github.io/\nhttp://localhost:80/\n"
                      "http://b\xC3\xBC"
                      "cher.de/\nhttp://www.xn--bcher-kva.de/\nftp://x.y.de?q\n"
                      "http://192.168.0.1/\nhttp://0x7f.1/\nhttp://[::1]/\nwww.example.org/page\n"
                      // Hosts past ASCII again, in other letter case, with a
                      // port or a query; failures past ASCII twice each; a
                      // label longer than 63 characters.
                      "http://www.B\xC3\x9C"
                      "CHER.de:81/a\nb\xC3\xBC"
                      "cher.de?q\nhttp://\xC3\xA4..de/\nhttp://\xC3\xA4..de/x\n"
                      "http://\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.0.0.1/\n"
                      "http://\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.0.0.1/\nhttp://" +
                      QByteArray(64, 'a') + ".com/\n")
        << QByteArray("example.co.uk\t2\nexample.com\t1\nfoo.github.io\t1\nlocalhost\t1\n"
                      "b\xC3\xBC"
                      "cher.de\t4\ny.de\t1\nexample.org\t1\n")
        << QByteArray("hostrake-batch: 8 failures\n") << 0;
    // A line without "scheme:" is a host, as if http:// stood before it;
    // schemes without "//" and IP addresses still give no domain.
    QTest::newRow("registrable bare hosts")
        << QStringList{"--registrable"}
        << QByteArray("foo.github.io\nExample.org:8080/x\nmail.example.co.uk\n//cdn.example.net/a\n"
                      "u@mail.example.com?q\nb\xC3\xBC"
                      "cher.de\nmailto:a@b.org\nhttp:/x.org\n192.168.0.1:80\nlocalhost:99999\n")
        << QByteArray("foo.github.io\nexample.org\nexample.co.uk\nexample.net\nexample.com\n"
                      "b\xC3\xBC"
                      "cher.de\n")
        << QByteArray("hostrake-batch: (standard input):7: no host to take a registrable domain "
                      "from\nhostrake-batch: (standard input):8: no host to take a registrable "
                      "domain from\nhostrake-batch: (standard input):9: the host is an IP "
                      "address, not a domain\nhostrake-batch: (standard input):10: no host to "
                      "take a registrable domain from\n")
        << 0;
    const QByteArray privateHosts("foo.github.io\nx.blogspot.com\nbucket.s3.amazonaws.com\n"
                                  "s3.amazonaws.com\nwww.example.co.uk\n");
    QTest::newRow("registrable by every rule")
        << QStringList{"--registrable", "--suffixes=all"} << privateHosts
        << QByteArray("foo.github.io\nx.blogspot.com\nbucket.s3.amazonaws.com\n"
                      "s3.amazonaws.com\nexample.co.uk\n")
        << QByteArray() << 0;
    QTest::newRow("registrable by ICANN rules")
        << QStringList{"--registrable", "--suffixes=icann"} << privateHosts
        << QByteArray("github.io\nblogspot.com\namazonaws.com\nexample.co.uk\n") << QByteArray()
        << 0;
    QTest::newRow("registrable in ASCII")
        << QStringList{"--registrable", "--ascii", "--count"}
        << QByteArray("http://www.b\xC3\xBC"
                      "cher.de/\nhttp://www.xn--bcher-kva.de/\nhttp://a.b.\xD1\x80\xD1\x84/\n"
                      "http://WWW.Example.ORG/\n")
        << QByteArray("xn--bcher-kva.de\t2\nb.xn--p1ai\t1\nexample.org\t1\n") << QByteArray() << 0;
    // Its own list: example.org is a private suffix, uk is unknown (so a
    // top-level suffix by the implicit rule), and ICANN rules still apply.
    const QString list = m_dir.filePath(QStringLiteral("suffixes.dat"));
    // A suffix list with one ICANN rule and one private rule, read through --suffix-list.
    writeFile(list, "// ===BEGIN ICANN DOMAINS===\norg\n// ===END ICANN DOMAINS===\n"
                    "// ===BEGIN PRIVATE DOMAINS===\nexample.org\n// ===END PRIVATE DOMAINS===\n");
    const QByteArray ownHosts("a.b.example.org\nx.co.uk\nfoo.github.io\n");
    QTest::newRow("registrable by its own list")
        << QStringList{"--registrable", "--suffix-list", list} << ownHosts
        << QByteArray("b.example.org\nco.uk\ngithub.io\n") << QByteArray() << 0;
    QTest::newRow("registrable by its own list's ICANN rules")
        << QStringList{"--registrable", "--suffix-list=" + list, "--suffixes=icann"} << ownHosts
        << QByteArray("example.org\nco.uk\ngithub.io\n") << QByteArray() << 0;
    const QString empty = m_dir.filePath(QStringLiteral("empty.dat"));
    // A file with only a comment holds no rules and is a usage error, exit 2.
    writeFile(empty, "// no rules\n");
    QTest::newRow("suffix list without rules")
        << QStringList{"--registrable", "--suffix-list", empty} << QByteArray() << QByteArray()
        << ("hostrake-batch: --suffix-list " + empty.toLocal8Bit() +
            ": holds no public suffix rules\n")
        << 2;
    const QString missing = m_dir.filePath(QStringLiteral("missing.dat"));
    QTest::newRow("missing suffix list")
        << QStringList{"--registrable", "--suffix-list", missing} << QByteArray() << QByteArray()
        << ("hostrake-batch: --suffix-list " + missing.toLocal8Bit() +
            ": No such file or directory\n")
        << 2;
    QTest::newRow("rules without --registrable")
        << QStringList{"--ascii"} << QByteArray() << QByteArray()
        << QByteArray("hostrake-batch: --suffixes, --suffix-list and --ascii go with "
                      "--registrable\n")
        << 2;
    QTest::newRow("unknown rules")
        << QStringList{"--registrable", "--suffixes=private"} << QByteArray() << QByteArray()
        << QByteArray("hostrake-batch: --suffixes takes all or icann\n") << 2;
    // Skipped without being kept, in their place among the reports; a line
    // of exactly the limit is read.
    const QByteArray tooLong = "http://www." + QByteArray(5000, 'a') + ".com/";
    const QByteArray atLimit = "http://www.b.org/" + QByteArray(4096 - 17, 'x');
    for (const char* jobs : {"--jobs=1", "--jobs=2"}) {
        QTest::addRow("line too long, %s", jobs)
            << QStringList{"--max-line-length=4k", jobs}
            << "http://www.a.org/\n" + tooLong + "\r\nhttp://\n" + atLimit + "\n" + tooLong
            << QByteArray("a.org\n\nb.org\n")
            << QByteArray("hostrake-batch: (standard input):2: line too long\nhostrake-batch: "
                          "(standard input):3: Subscript out of range\nhostrake-batch: (standard "
                          "input):5: line too long\n")
            << 1;
    }
    // Every URL of a line counts with the line's number; lines without
    // one add nothing, a URL that fails is reported at its line.
    const QByteArray text(
        "<p>No link here.</p>\n<a href=\"http://www.a.org/x\">see http://www.B.org/y).</a>\n\n"
        "GET \"http:///x\" ref=http:// (http://www.a.org/z)\n"
        "{\"u\":\"http://www.c.org/\",\"v\":\"caf\xC3\xA9 http://www.\xC3\xA9.org/\"}\n"
        "caf\xC3\xA9 http://www.d.org/ http://www.e.org/\n");
    for (const char* jobs : {"--jobs=1", "--jobs=2"}) {
        QTest::addRow("find, %s", jobs)
            << QStringList{"--find", "--json", jobs} << text
            << QByteArray("{\"result\":\"a.org\",\"count\":2,\"file\":\"-\",\"line\":2}\n"
                          "{\"result\":\"b.org\",\"count\":1,\"file\":\"-\",\"line\":2}\n"
                          "{\"result\":\"\",\"count\":1,\"file\":\"-\",\"line\":4}\n"
                          "{\"result\":\"c.org\",\"count\":1,\"file\":\"-\",\"line\":5}\n"
                          "{\"result\":\"\xC3\xA9.org\",\"count\":1,\"file\":\"-\",\"line\":5}\n"
                          "{\"result\":\"d.org\",\"count\":1,\"file\":\"-\",\"line\":6}\n"
                          "{\"result\":\"e.org\",\"count\":1,\"file\":\"-\",\"line\":6}\n")
            << QByteArray("hostrake-batch: (standard input):4: Subscript out of range\n") << 0;
    }
    QTest::newRow("find registrable, sorted, NUL ends")
        << QStringList{"--find", "--registrable", "--sort=text", "-0"} << text
        << QByteArray("a.org\0b.org\0c.org\0d.org\0e.org\0\xC3\xA9.org\0", 37)
        << QByteArray("hostrake-batch: (standard input):4: no host to take a registrable domain "
                      "from\n")
        << 0;
    QTest::newRow("merge counts") << QStringList{"--merge", "--count"}
                                  << QByteArray("a\t2\nb\t1\r\na\t3\nc\td\t1\n\t4\n")
                                  << QByteArray("a\t5\nb\t1\nc\td\t1\n\t4\n") << QByteArray() << 0;
    // U+FEFF starting a result, on the first line or later, is the result's
    // text, not a byte-order mark; U+FEFF alone is not the empty result.
    QTest::newRow("merge keeps U+FEFF")
        << QStringList{"--merge", "--count"}
        << QByteArray("\xEF\xBB\xBF"
                      "b.x\t1\n\t2\nb.x\t3\n\xEF\xBB\xBF\t4\n\xEF\xBB\xBF"
                      "b.x\t5\n\xEF\xBB\xBF\t6\n")
        << QByteArray("\xEF\xBB\xBF"
                      "b.x\t6\n\t2\nb.x\t3\n\xEF\xBB\xBF\t10\n")
        << QByteArray() << 0;
    QTest::newRow("merge JSON keeps the first position")
        << QStringList{"--merge", "--json", "--sort=count"}
        << QByteArray("{\"result\":\"a\",\"count\":1,\"file\":\"-\",\"line\":3}\n"
                      "{\"result\":\"b\\t\",\"count\":4}\n{\"count\":2,\"result\":\"a\",\"file\":"
                      "\"x\",\"line\":1}\n")
        << QByteArray("{\"result\":\"b\\t\",\"count\":4}\n{\"result\":\"a\",\"count\":3,\"file\":"
                      "\"-\",\"line\":3}\n")
        << QByteArray() << 0;
    QTest::newRow("bad merge line")
        << QStringList{"--merge"} << QByteArray("a\t1\na\t-1\n") << QByteArray("a\n")
        << QByteArray("hostrake-batch: (standard input):2: not a result, TAB and its count\n") << 1;
    QTest::newRow("bad merge JSON")
        << QStringList{"--merge"} << QByteArray("{\"result\":\"a\",\"count\":1.5}\n")
        << QByteArray()
        << QByteArray("hostrake-batch: (standard input):1: not a JSON object with a result and its "
                      "count\n")
        << 1;
    QTest::newRow("unknown order")
        << QStringList{"--sort=size"} << QByteArray() << QByteArray()
        << QByteArray("hostrake-batch: --sort takes first, count or text\n") << 2;
}

void TestBatch::pipelineModes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QProcess p;
    p.start(batchProgram(), arguments);
    p.write(input);
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished());
    const QByteArray out = p.readAllStandardOutput();
    QTEST(out, "expected");
    QTEST(p.readAllStandardError(), "errors");
    QTEST(p.exitCode(), "exitCode");
    // Every JSON output line must parse as one object, whatever escapes it holds.
    for (const QByteArray& line : out.split('\n'))
        QVERIFY(!arguments.contains("--json") || line.isEmpty() ||
                QJsonDocument::fromJson(line).isObject());
}

// Counting consecutive pieces and merging their outputs gives what one run
// over the whole list gives, split by hand (the middle piece's output kept
// gzipped) and by GNU parallel.
void TestBatch::piecesMergedGiveOneRun()
{
    QStringList urls = bench::generateUrls(30000, 0.3, 11);
    // Pieces whose first result starts with U+FEFF or is U+FEFF alone.
    urls[0] = urls[20000] = QStringLiteral("http://www.\uFEFFb.x/");
    urls[10000] = QStringLiteral("http://www.\uFEFF/");
    const QString whole = m_dir.filePath(QStringLiteral("whole.txt"));
    writeFile(whole, urls.join(QLatin1Char('\n')).toUtf8() + '\n');
    // A timeout or a non-zero exit gives "failed", so the comparison fails visibly instead of
    // matching empty output.
    auto run = [](const QString& command) {
        QProcess p;
        p.start(QStringLiteral("bash"), {QStringLiteral("-c"), command});
        return p.waitForFinished(120000) && p.exitCode() == 0 ? p.readAllStandardOutput()
                                                              : QByteArray("failed");
    };
    const QString b = batchProgram();
    const QByteArray single = run(b + " --count " + whole);
    for (const char* mode : {"--count", "--json"}) {
        QStringList pieces;
        for (int i = 0; i < 3; ++i) {
            pieces.append(m_dir.filePath(QStringLiteral("piece%1.txt").arg(i)));
            // Pieces are written without a final newline.
            writeFile(pieces.last(), urls.mid(i * 10000, 10000).join(QLatin1Char('\n')).toUtf8());
            // The whole command line redirects its output to a file, so it prints nothing; the
            // middle piece's output goes through gzip.
            QCOMPARE(run(b + " " + QLatin1String(mode) + " " + pieces.last() +
                         (i == 1 ? " | gzip > " : " > ") + pieces.last() + ".out"),
                     QByteArray());
        }
        // The join gives "piece0.txt.out piece1.txt.out piece2.txt.out", merged with --count and
        // compared with one counting run over the whole list.
        QCOMPARE(run(b + " --merge --count " + pieces.join(".out ") + ".out"), single);
    }
    if (QStandardPaths::findExecutable(QStringLiteral("parallel")).isEmpty())
        QSKIP("GNU parallel is not installed");
    // The input is split into 100k blocks counted in parallel in their order, then merged from
    // standard input; the result must match one plain run.
    QCOMPARE(run("parallel --will-cite --pipe --keep-order --block 100k " + b + " --count < " +
                 whole + " | " + b + " --merge -"),
             run(b + " " + whole));
}

void TestBatch::jobsChangeNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("plain") << QStringList();
    QTest::newRow("count") << QStringList{"--count"};
    QTest::newRow("json, sorted by count") << QStringList{"--json", "--sort=count"};
    QTest::newRow("comma, NUL end") << QStringList{"--comma", "-0"};
    QTest::newRow("quiet") << QStringList{"--quiet", "--sort=text"};
    QTest::newRow("registrable") << QStringList{"--registrable", "--count"};
    QTest::newRow("find") << QStringList{"--find", "--json"};
    QTest::newRow("find registrable") << QStringList{"--find", "--registrable", "--count"};
}

// Chunks of a line or a few lines put boundaries next to every failure,
// where the carried label must come from the chunk before; a file that
// begins with failures takes the label of the file before it, and a missing
// file's report keeps its place among the others.
void TestBatch::jobsChangeNothing()
{
    QFETCH(QStringList, arguments);
    // A UTF-16 file with a mark that begins with a failure and holds a lone surrogate.
    const QString utf16 = QStringLiteral("\uFEFFhttp://\r\nhttp://www.\u00C9.org//\nhttp://x.") +
                          QChar(0xD800) + QStringLiteral(".org/\n");
    const QByteArray x(5000, 'x');
    const QList<QByteArray> files{
        oddLines().left(60000), "http://\nhttp://www.Alpha.org//\nhttp://\n",
        QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2),
        "http://\r\nhttp://10.1.2.3/\nhttp://www.b.org//\n",
        // Long URLs, which the chunks hold cut to their site roots.
        "http://www.Long.org/" + x + "\nhttp://" + x + "//b.org\nhttp://www.y" + x + "///p" + x +
            "\nhttp:////" + x + "/\nhttp://a.||||HTPPPZZ||11" + x + "/q\n"};
    BatchOptions options;
    for (int i = 0; i < files.size(); ++i) {
        options.inputs.append(m_dir.filePath(QStringLiteral("jobs%1.txt").arg(i)));
        writeFile(options.inputs.last(), files[i]);
    }
    // The missing file is put third, so its report must keep that place, and the exit code is 1 in
    // every run.
    options.inputs.insert(2, m_dir.filePath(QStringLiteral("missing.txt")));
    options.count = arguments.contains("--count");
    options.json = arguments.contains("--json");
    options.comma = arguments.contains("--comma");
    options.nullEnds = arguments.contains("-0");
    options.quiet = arguments.contains("--quiet");
    options.registrable = arguments.contains("--registrable");
    options.find = arguments.contains("--find");
    options.order = arguments.contains("--sort=count")  ? ResultOrder::Count
                    : arguments.contains("--sort=text") ? ResultOrder::Text
                                                        : ResultOrder::First;
    // The reference run uses the default job count; the runs below must match its exit code,
    // output and reports exactly.
    const auto single = runInProcess(options);
    QCOMPARE(std::get<0>(single), 1);
    options.jobs = 3;
    // Chunks of 1, 20 and 4096 bytes put chunk boundaries inside lines, at line ends and across
    // many lines.
    for (qsizetype chunk : {1, 20, 4096}) {
        options.chunkBytes = chunk;
        QCOMPARE(runInProcess(options), single);
    }
}

void TestBatch::compressedInput_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("damage"); // "", "concatenated", "empty", "cut", "crc", "flipped"
    QTest::addColumn<bool>("standardInput");
    QTest::addColumn<QByteArray>("reason"); // "": read whole; "?": any reason
    QTest::addColumn<bool>("merge");        // the text is --count output to --merge
    // Each format gets a whole file, two streams back to back on standard input, an empty text, a
    // damaged middle and a merged output.
    for (const QString& format : {u"gzip"_qs, u"bzip2"_qs, u"xz"_qs, u"zstd"_qs}) {
        const QByteArray name = format.toLatin1();
        QTest::addRow("%s", name.constData())
            << format << QString() << false << QByteArray() << false;
        QTest::addRow("%s concatenated, standard input", name.constData())
            << format << u"concatenated"_qs << true << QByteArray() << false;
        QTest::addRow("%s empty", name.constData())
            << format << u"empty"_qs << false << QByteArray() << false;
        QTest::addRow("%s flipped", name.constData())
            << format << u"flipped"_qs << false << QByteArray("?") << false;
        QTest::addRow("%s merged", name.constData())
            << format << QString() << false << QByteArray() << true;
    }
    QTest::newRow("gzip cut") << u"gzip"_qs << u"cut"_qs << false
                              << QByteArray("unexpected end of file") << false;
    QTest::newRow("gzip cut, standard input")
        << u"gzip"_qs << u"cut"_qs << true << QByteArray("unexpected end of file") << false;
    // Only gzip is given a changed check value, since the byte changed below is placed by the gzip
    // trailer.
    QTest::newRow("gzip check") << u"gzip"_qs << u"crc"_qs << false
                                << QByteArray("incorrect data check") << false;
    QTest::newRow("bzip2 cut") << u"bzip2"_qs << u"cut"_qs << false
                               << QByteArray("compressed file ends unexpectedly") << false;
    QTest::newRow("xz cut") << u"xz"_qs << u"cut"_qs << false
                            << QByteArray("Unexpected end of input") << false;
    QTest::newRow("zstd cut") << u"zstd"_qs << u"cut"_qs << false
                              << QByteArray("unexpected end of input") << false;
    QTest::newRow("zstd merged, concatenated, standard input")
        << u"zstd"_qs << u"concatenated"_qs << true << QByteArray() << true;
    QTest::newRow("gzip merged, cut")
        << u"gzip"_qs << u"cut"_qs << false << QByteArray("unexpected end of file") << true;
    QTest::newRow("xz merged, cut, standard input")
        << u"xz"_qs << u"cut"_qs << true << QByteArray("Unexpected end of input") << true;
}

// A compressed input, known by its first bytes whatever its name, gives what
// its text gives, including the encoding note decided on the decompressed
// text (a Windows-1252 byte past the first blocks). A damaged one fails with
// the reason, after the results of what was read, and -o keeps the old file.
// --merge reads compressed outputs alike.
void TestBatch::compressedInput()
{
    QFETCH(QString, format);
    QFETCH(QString, damage);
    QFETCH(bool, standardInput);
    QFETCH(QByteArray, reason);
    QFETCH(bool, merge);

    QByteArray text;
    // The empty row compresses no text at all; the compressed bytes are still non-empty.
    if (damage != QLatin1String("empty")) {
        const QStringList urls = bench::generateUrls(40000, 0.2, 3);
        // For merge rows each URL is followed by "\t2", so the text reads as counted output.
        const QString end = merge ? u"\t2\n"_qs : u"\n"_qs;
        // The last line holds one byte past ASCII that is not valid UTF-8, far past the first
        // blocks, so the encoding note depends on the whole decompressed text.
        text =
            urls.join(end).toUtf8() + end.toUtf8() + "http://www.caf\xE9.example/" + end.toUtf8();
    }
    QByteArray compressed = test::Compress(text, format);
    QVERIFY(!compressed.isEmpty());
    if (damage == QLatin1String("concatenated")) {
        // Two whole streams back to back; the text is doubled too, so the plain reference matches.
        compressed += compressed;
        text += text;
    } else if (damage == QLatin1String("cut")) {
        // The last third of the compressed bytes is dropped.
        compressed.chop(compressed.size() / 3);
    } else if (damage == QLatin1String("crc")) {
        // The byte 6 from the end lies in the gzip trailer's CRC-32, so the data decompresses but
        // fails its check.
        compressed[compressed.size() - 6] = char(compressed[compressed.size() - 6] ^ 1);
    } else if (damage == QLatin1String("flipped")) {
        // Sixteen bytes in the middle are inverted; the reason differs by format, so only the
        // prefix is checked.
        for (qsizetype i = compressed.size() / 2; i < compressed.size() / 2 + 16; ++i)
            compressed[i] = char(~compressed[i]);
    }
    QTemporaryDir dir;
    // The same text uncompressed, run the same way, gives the expected status, reports and output.
    const QString plain = dir.filePath(u"plain"_qs);
    const QString input = dir.filePath(u"urls.txt"_qs); // the name does not matter
    writeFile(plain, text);
    writeFile(input, compressed);
    const QString out = dir.filePath(u"out.txt"_qs);
    writeFile(out, "old\r\n");

    const auto run = [merge](const QStringList& args, const QString& stdinFile) {
        QProcess p;
        if (!stdinFile.isEmpty())
            p.setStandardInputFile(stdinFile);
        // --count is always given; merge rows add --merge.
        p.start(batchProgram(), QStringList{u"--count"_qs} +
                                    (merge ? QStringList{u"--merge"_qs} : QStringList()) + args);
        p.waitForFinished(60000);
        return std::tuple<int, QByteArray>{p.exitCode(), p.readAllStandardError()};
    };
    const auto [plainStatus, plainErr] = run({u"-o"_qs, plain + u".out"_qs, plain}, {});
    const auto [status, err] =
        standardInput ? run({u"-o"_qs, out}, input) : run({u"-o"_qs, out, input}, {});
    const QString source = standardInput ? u"(standard input)"_qs : input;
    if (reason.isEmpty()) {
        QCOMPARE(status, plainStatus);
        // The source names in the reports differ, so the compressed input's name is replaced by
        // the plain file's before comparing.
        QCOMPARE(QString::fromUtf8(err).replace(source, plain), QString::fromUtf8(plainErr));
        QCOMPARE(readAll(out), readAll(plain + u".out"_qs));
        // A URL run over text gives at least the encoding note; an empty text or a merge run gives
        // no report.
        QCOMPARE(err.isEmpty(), text.isEmpty() || merge);
    } else {
        QCOMPARE(status, 1);
        // The input's failure is the last report.
        const QByteArray last = err.chopped(1).mid(err.chopped(1).lastIndexOf('\n') + 1);
        const QByteArray prefix = "hostrake-batch: " + source.toUtf8() + ": ";
        QVERIFY2(last.startsWith(prefix), err.constData());
        if (reason != "?")
            QCOMPARE(last, prefix + reason);
        QCOMPARE(readAll(out), QByteArray("old\r\n"));
    }
}

void TestBatch::liveInputIsWrittenBeforeWaiting_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Standard input is written piece by piece; after each piece standard
    // output must have grown to its expected text before the next is
    // written (one that adds nothing is followed by a short pause instead,
    // so that the piece is read alone). A line split over two pieces stays
    // one line, a CR before a wait ends its line, and the LF after it ends
    // none: the failure's line number tells.
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QByteArrayList>("outputs");
    QTest::addColumn<QByteArray>("last"); // once the input has ended
    const QByteArrayList pieces{"http://www.a.example/x\n",
                                "http://www.a.example/y\nhttp://www.b.exa", "mple/y\r",
                                "\nhttp://\nhttp://www.c.example/\r\n"};
    const QByteArrayList lines{"a.example\n", "a.example\n", "a.example\nb.example\n",
                               "a.example\nb.example\n\nc.example\n"};
    QTest::newRow("one job") << QStringList{"--jobs", "1"} << pieces << lines << lines.last();
    QTest::newRow("three jobs") << QStringList{"--jobs", "3"} << pieces << lines << lines.last();
    QByteArrayList comma;
    // The comma output grows on one line; the final newline comes only once input ends.
    for (const QByteArray& out : lines)
        comma.append(QByteArray(out).replace('\n', ','));
    // Compressed input is as live when each piece is flushed whole: a gzip
    // member or a zstd frame per piece.
    for (const QString& format : {u"gzip"_qs, u"zstd"_qs}) {
        QByteArrayList compressed;
        for (const QByteArray& piece : pieces)
            compressed.append(test::Compress(piece, format));
        QTest::addRow("%s stream", qPrintable(format))
            << QStringList{"--jobs", "3"} << compressed << lines << lines.last();
    }
    QTest::newRow("comma, a growing line")
        << QStringList{"--comma", "--jobs", "3"} << pieces << comma << comma.last() + '\n';
    // JSON carries each result's count, known only at the end.
    QTest::newRow("json at the end")
        << QStringList{"--json"} << pieces << QByteArrayList(pieces.size())
        << QByteArray("{\"result\":\"a.example\",\"count\":2,\"file\":\"-\",\"line\":1}\n"
                      "{\"result\":\"b.example\",\"count\":1,\"file\":\"-\",\"line\":3}\n"
                      "{\"result\":\"\",\"count\":1,\"file\":\"-\",\"line\":4}\n"
                      "{\"result\":\"c.example\",\"count\":1,\"file\":\"-\",\"line\":5}\n");
}

void TestBatch::liveInputIsWrittenBeforeWaiting()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArrayList, pieces);
    QFETCH(QByteArrayList, outputs);
    QProcess p;
    p.start(batchProgram(), arguments);
    QVERIFY(p.waitForStarted());
    QByteArray out, before;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        p.write(pieces[i]);
        QVERIFY(p.waitForBytesWritten());
        // An unchanged output cannot be waited for, so a pause lets the piece be read alone before
        // the next is written.
        if (outputs[i] == before) {
            QTest::qWait(200);
            continue;
        }
        // Twenty seconds for the output to reach its expected size after each piece.
        QDeadlineTimer deadline(20000);
        while (out.size() < outputs[i].size() && !deadline.hasExpired()) {
            // At least 1 ms is passed, so a deadline just reached never hands 0 or a negative time
            // to the wait.
            p.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            out += p.readAllStandardOutput();
        }
        // The comparison is exact, so output written ahead of its piece fails as well as output
        // that is missing.
        QCOMPARE(out, outputs[i]);
        before = outputs[i];
    }
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished());
    out += p.readAllStandardOutput();
    QTEST(out, "last");
    QCOMPARE(p.readAllStandardError(),
             QByteArray("hostrake-batch: (standard input):4: Subscript out of range\n"));
}

QTEST_GUILESS_MAIN(TestBatch)
#include "test_batch.moc"

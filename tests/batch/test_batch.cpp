#include "BatchCommand.h"
#include "DistinctResults.h"
#include "ExtractionRun.h"
#include "Fakes.h"
#include "FileToList.h"
#include "ResultBytes.h"
#include "UrlGenerator.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace hostrake;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString batchProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/hostrake-batch");
}

} // namespace

class TestBatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void distinctResultsKeepOrderAndCounts();
    void sameResultsAsTheWindow_data();
    void sameResultsAsTheWindow();
    void standardInputAndCounts();
    void failuresNameFileAndLine();
    void missingInput();
    void usageErrorsExitWithTwo();
    void outputIsReplacedOnlyWhenComplete();

private:
    QTemporaryDir m_dir;
};

// Enough results to fill several arena blocks and grow the table many times,
// plus entries larger than a block, in first-seen order with exact counts.
void TestBatch::distinctResultsKeepOrderAndCounts()
{
    DistinctResults results;
    const QString huge(5 << 20, QLatin1Char('h'));
    const QString hugeToo = huge + QLatin1Char('!');
    QStringList expected;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 300000; ++i) {
            const QString text = QStringLiteral("host%1.example").arg(i);
            results.add(text);
            if (round == 0)
                expected.append(text);
            if (i == 1000) {
                results.add(huge);
                results.add(hugeToo);
                if (round == 0)
                    expected << huge << hugeToo;
            }
        }
    }
    results.add(QString(QChar(0xD800)));
    results.add(QString(QChar(0xD801)));
    results.add(QString(QChar(0xD800)));
    expected << QString(QChar(0xD800)) << QString(QChar(0xD801));

    QCOMPARE(results.size(), expected.size());
    qsizetype i = 0;
    bool allMatch = true;
    QList<qint64> lastCounts;
    results.forEach([&](const DistinctResults::Result& r) {
        allMatch = allMatch && r.text() == expected[i];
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
    QTest::newRow("byte-order marks")
        << QList<QByteArray>{"\xEF\xBB\xBFhttp://www.a.org/\n",
                             QByteArray("\xFF\xFEh\0t\0t\0p\0:\0/\0/\0w\0w\0w\0.\0a\0.\0o\0r\0g\0\n\0",
                                        36)};
    // Lone surrogates (only a UTF-16 file can hold them) keep texts apart
    // that the file encoding would write alike.
    const QString lone = QStringLiteral("http://www.a") + QChar(0xD800) + QStringLiteral(".org/\n")
                         + QStringLiteral("http://www.a") + QChar(0xD801) + QStringLiteral(".org/\n")
                         + QStringLiteral("http://www.b\U0001F600.org/\n");
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(lone.utf16()), lone.size() * 2);
    QTest::newRow("lone surrogates") << QList<QByteArray>{utf16};
    QTest::newRow("invalid UTF-8") << QList<QByteArray>{"http://www.\xC3\x28.org/\nhttp://b\xE2\x82.org\n"};
    QTest::newRow("generated") << QList<QByteArray>{generated.join(QLatin1Char('\n')).toUtf8(),
                                                    generated.mid(0, 5000).join("\r\n").toUtf8()};
}

// The batch command must give byte for byte what loading the same files in
// the window, running "Start Extracting" and saving would give.
void TestBatch::sameResultsAsTheWindow()
{
    QFETCH(QList<QByteArray>, files);
    QStringList paths;
    for (int i = 0; i < files.size(); ++i) {
        paths.append(m_dir.filePath(QStringLiteral("in%1.txt").arg(i)));
        writeFile(paths.last(), files[i]);
    }

    test::FakeWindow w;
    for (const QString& p : paths)
        LoadFileToList(w.urls, p, w.dialogs, w.pump);
    PushButton2_Click(w.context);

    for (bool comma : {false, true}) {
        BatchOptions options;
        options.inputs = paths;
        options.outputPath = m_dir.filePath(QStringLiteral("out.txt"));
        options.comma = comma;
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
    p.start(batchProgram(), {QStringLiteral("--count")});
    p.write("http://www.a.org/1\nhttp://mail.a.org/2\nhttp://www.b.org/\nhttp://x.a.org\n");
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardOutput(), QByteArray("a.org\t3\nb.org\t1\n"));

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

    p.start(batchProgram(), {QStringLiteral("--quiet"), in});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.readAllStandardError(), QByteArray("hostrake-batch: 2 failures\n"));
}

void TestBatch::missingInput()
{
    const QString in = m_dir.filePath(QStringLiteral("ok.txt"));
    writeFile(in, "http://www.a.org/\n");
    QProcess p;
    p.start(batchProgram(), {m_dir.filePath(QStringLiteral("missing.txt")), in, m_dir.path()});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("missing.txt: No such file or directory")), qPrintable(err));
    QVERIFY2(err.contains(m_dir.path() + QStringLiteral(": Is a directory")),
             qPrintable(err));
    QCOMPARE(p.readAllStandardOutput(), QByteArray("a.org\n"));

    // With -o the old file stays untouched when any input fails.
    const QString out = m_dir.filePath(QStringLiteral("kept.txt"));
    writeFile(out, "old\r\n");
    p.start(batchProgram(), {QStringLiteral("-o"), out, in, m_dir.path()});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(readAll(out), QByteArray("old\r\n"));
}

void TestBatch::usageErrorsExitWithTwo()
{
    const QList<QStringList> usages{{QStringLiteral("--no-such-option")},
                                    {QStringLiteral("-o"), QString()},
                                    {QStringLiteral("-o")}};
    for (const QStringList& arguments : usages) {
        QProcess p;
        p.start(batchProgram(), arguments);
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 2);
    }
}

// A write that fails part-way (here: the file size limit, as a full disk
// would) leaves the old file as it was and no temporary file behind.
void TestBatch::outputIsReplacedOnlyWhenComplete()
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("many.txt"));
    writeFile(in, bench::generateUrls(20000).join(QLatin1Char('\n')).toUtf8());
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    writeFile(out, "old content\r\n");

    QProcess p;
    p.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    p.start(batchProgram(), {QStringLiteral("-o"), out, in});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(p.readAllStandardError().contains("cannot be written"));
    QCOMPARE(readAll(out), QByteArray("old content\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // in and out only

    p.start(batchProgram(), {QStringLiteral("-o"), QStringLiteral("/dev/full"), in});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 1);
}

QTEST_GUILESS_MAIN(TestBatch)
#include "test_batch.moc"

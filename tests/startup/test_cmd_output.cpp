#include "CmdOutput.h"
#include "RuntimeFailure.h"

#include <QDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <sys/wait.h>

using namespace hostrake;

class TestCmdOutput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void capture_data();
    void capture();
    void characterSplitBetweenReads_data();
    void characterSplitBetweenReads();
    void nothingToCaptureIsError5();
    void noDescriptorOrChildIsLeft();
    void windowEventsRunWhileReading();
};

namespace {

QString numberedLines(int from, int to, const char* format)
{
    QString out;
    for (int i = from; i <= to; ++i)
        out += QString::asprintf(format, i);
    return out;
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System
                                                              | QDir::NoDotAndDotDot).size());
}

} // namespace

void TestCmdOutput::capture_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("stdOut");
    QTest::addColumn<bool>("stdErr");
    QTest::addColumn<QString>("expected");

    const QString mixed = QStringLiteral("/bin/sh -c \"printf out; printf err >&2\"");
    QTest::newRow("many small writes, over 1024 bytes")
        << QStringLiteral("/bin/sh -c \"i=0; while [ $i -lt 500 ]; do printf '%04d\\n' $i; "
                          "i=$((i+1)); done\"")
        << true << false << numberedLines(0, 499, "%04d\n");
    QTest::newRow("one large buffered output")
        << QStringLiteral("seq 1 3000") << true << false << numberedLines(1, 3000, "%d\n");
    QTest::newRow("prints nothing") << QStringLiteral("true") << true << false << QString();
    QTest::newRow("standard input is empty") << QStringLiteral("cat") << true << true << QString();
    QTest::newRow("standard output only") << mixed << true << false << QStringLiteral("out");
    QTest::newRow("standard error only") << mixed << false << true << QStringLiteral("err");
    QTest::newRow("both streams") << mixed << true << true << QStringLiteral("outerr");
    QTest::newRow("quoted arguments, no shell")
        << QStringLiteral("printf \"%s|%s|\" \"a b\" $HOME") << true << false
        << QStringLiteral("a b|$HOME|");
    QTest::newRow("program not on the path")
        << QStringLiteral("hostrake-no-such-program -n 1") << true << false << FailedToStartText();
    QTest::newRow("no such file") << QStringLiteral("/nonexistent/ping") << true << false
                                  << FailedToStartText();
    QTest::newRow("not executable") << QStringLiteral("/etc/passwd") << true << false
                                    << FailedToStartText();
    QTest::newRow("empty command line") << QString() << true << false << FailedToStartText();
}

void TestCmdOutput::capture()
{
    QFETCH(QString, commandLine);
    QFETCH(bool, stdOut);
    QFETCH(bool, stdErr);
    QFETCH(QString, expected);
    QCOMPARE(GetCommandOutput(commandLine, stdOut, stdErr, true), expected);
}

void TestCmdOutput::characterSplitBetweenReads_data()
{
    // printf writes its whole output at once when it ends, so the first read
    // of 1024 bytes stops `padding` bytes in, inside the bytes that follow.
    QTest::addColumn<int>("padding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("2 bytes, 1 + 1") << 1023 << QByteArray("\xC3\xA9");
    QTest::newRow("3 bytes, 1 + 2") << 1023 << QByteArray("\xE2\x82\xAC");
    QTest::newRow("3 bytes, 2 + 1") << 1022 << QByteArray("\xE2\x82\xAC");
    QTest::newRow("4 bytes, 3 + 1") << 1021 << QByteArray("\xF0\x9F\x98\x80");
    QTest::newRow("broken sequence across reads") << 1023 << QByteArray("\xE2zz");
    QTest::newRow("Latin-1 byte at the cut") << 1023 << QByteArray("\xE9");
}

void TestCmdOutput::characterSplitBetweenReads()
{
    QFETCH(int, padding);
    QFETCH(QByteArray, bytes);
    const QByteArray pad(padding, 'a');
    QString escapes;
    for (const char c : bytes)
        escapes += QString::asprintf("\\%03o", uint(uchar(c)));
    const QString format = QStringLiteral("printf \"") + QString::fromLatin1(pad) + escapes;

    // Read by read, the text is the same as the whole output decoded at once.
    QCOMPARE(GetCommandOutput(format + QStringLiteral("z\"")),
             QString::fromUtf8(pad + bytes + "z"));
    // Also when the output ends there, cut off or not.
    QCOMPARE(GetCommandOutput(format + QLatin1Char('"')), QString::fromUtf8(pad + bytes));
}

void TestCmdOutput::nothingToCaptureIsError5()
{
    try {
        GetCommandOutput(QStringLiteral("true"), false, false, true);
        QFAIL("no failure raised");
    } catch (const RuntimeFailure& failure) {
        QCOMPARE(failure.number(), 5);
    }
}

void TestCmdOutput::noDescriptorOrChildIsLeft()
{
    const int before = openDescriptors();
    for (int i = 0; i < 20; ++i) {
        GetCommandOutput(QStringLiteral("seq 1 2000"), true, true, true);
        GetCommandOutput(QStringLiteral("hostrake-no-such-program"));
        GetCommandOutput(QString());
        try {
            GetCommandOutput(QStringLiteral("true"), false, false, false);
        } catch (const RuntimeFailure&) {
        }
    }
    QCOMPARE(openDescriptors(), before);
    // Every child has been waited for: none is left, running or zombie.
    int status = 0;
    QCOMPARE(::waitpid(-1, &status, WNOHANG), -1);
    QCOMPARE(errno, ECHILD);
}

void TestCmdOutput::windowEventsRunWhileReading()
{
    bool ran = false;
    QTimer::singleShot(0, this, [&] { ran = true; });
    QCOMPARE(GetCommandOutput(QStringLiteral("printf x")), QStringLiteral("x"));
    QVERIFY(ran);
}

QTEST_GUILESS_MAIN(TestCmdOutput)
#include "test_cmd_output.moc"

/*
 * Checks GetCommandOutput, which runs a command line without a shell and returns its printed text.
 * The rows fix which streams are captured and in what order, the FailedToStartText() result when a
 * command cannot start, and UTF-8 decoding across 1024-byte reads. Other cases require that no
 * descriptor or child outlives a call, that events keep running during it, and that a byte or time
 * bound ends both the capture and the child.
 */
#include "CmdOutput.h"
#include "RuntimeFailure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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
    void errorsLeaveNothingBehind();
    void bounds_data();
    void bounds();

private:
    // Holds the "late" marker file of the bounds rows; one folder serves every row for the life of
    // the test object.
    QTemporaryDir m_dir;
};

void TestCmdOutput::capture_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("stdOut");
    QTest::addColumn<bool>("stdErr");
    QTest::addColumn<QString>("expected");

    QString lines; // 2500 bytes written in 500 small writes
    for (int i = 0; i < 500; ++i)
        lines += QString::asprintf("%04d\n", i);
    const QString mixed = QStringLiteral("/bin/sh -c \"printf out; printf err >&2\"");
    QTest::newRow("over 1024 bytes, in order")
        << QStringLiteral("/bin/sh -c \"i=0; while [ $i -lt 500 ]; do printf '%04d\\n' $i; "
                          "i=$((i+1)); done\"")
        << true << false << lines;
    QTest::newRow("prints nothing") << QStringLiteral("true") << true << false << QString();
    // cat ends at once, so the child's standard input must give end-of-file rather than wait for
    // input.
    QTest::newRow("stdin is empty") << QStringLiteral("cat") << true << true << QString();
    QTest::newRow("stdout only") << mixed << true << false << QStringLiteral("out");
    QTest::newRow("stderr only") << mixed << false << true << QStringLiteral("err");
    QTest::newRow("both") << mixed << true << true << QStringLiteral("outerr");
    // The quotes make "a b" one argument, and $HOME reaches printf unexpanded because no shell
    // runs.
    QTest::newRow("quotes, no shell") << QStringLiteral("printf \"%s|%s\" \"a b\" $HOME") << true
                                      << false << QStringLiteral("a b|$HOME");
    QTest::newRow("no such program")
        << QStringLiteral("hostrake-no-such-program -n 1") << true << false << FailedToStartText();
    QTest::newRow("not executable")
        << QStringLiteral("/etc/passwd") << true << false << FailedToStartText();
    QTest::newRow("empty line") << QString() << true << false << FailedToStartText();
}

void TestCmdOutput::capture()
{
    QFETCH(QString, commandLine);
    QFETCH(bool, stdOut);
    QFETCH(bool, stdErr);
    QFETCH(QString, expected);
    QCOMPARE(GetCommandOutput(commandLine, stdOut, stdErr), expected);
}

void TestCmdOutput::characterSplitBetweenReads_data()
{
    // printf writes its output at once when it ends, so the first read of
    // 1024 bytes stops `padding` bytes in, inside the bytes that follow.
    QTest::addColumn<int>("padding");
    QTest::addColumn<QByteArray>("bytes");
    // 1023 padding bytes plus the first byte of the sequence fill the first read; the second byte
    // arrives in the next read.
    QTest::newRow("2 bytes, 1 + 1") << 1023 << QByteArray("\xC3\xA9");
    QTest::newRow("3 bytes, 2 + 1") << 1022 << QByteArray("\xE2\x82\xAC");
    QTest::newRow("4 bytes, 3 + 1") << 1021 << QByteArray("\xF0\x9F\x98\x80");
    QTest::newRow("broken sequence") << 1023 << QByteArray("\xE2zz");
}

void TestCmdOutput::characterSplitBetweenReads()
{
    QFETCH(int, padding);
    QFETCH(QByteArray, bytes);
    const QByteArray pad(padding, 'a');
    // Each byte becomes an octal escape for printf, so 0xC3 is written as \303 and the raw bytes
    // reach the output.
    QString format = QStringLiteral("printf \"") + QString::fromLatin1(pad);
    for (const char c : bytes)
        format += QString::asprintf("\\%03o", uint(uchar(c)));
    // Read by read, the text is the whole output decoded at once, also when
    // the output ends inside the sequence.
    QCOMPARE(GetCommandOutput(format + QStringLiteral("z\"")),
             QString::fromUtf8(pad + bytes + "z"));
    // chopped(4) drops the last escape, which is four characters, so the output stops one byte
    // before the end of the sequence.
    QCOMPARE(GetCommandOutput(format.chopped(4) + QLatin1Char('"')),
             QString::fromUtf8(pad + bytes.chopped(1)));
}

void TestCmdOutput::errorsLeaveNothingBehind()
{
    // Counts open descriptors through /proc/self/fd, so a pipe end left open by any call shows as
    // a difference.
    const auto openDescriptors = [] {
        const QDir fds(QStringLiteral("/proc/self/fd"));
        return fds.entryList(QDir::AllEntries | QDir::System).size();
    };
    const auto before = openDescriptors();
    bool eventRan = false;
    // A zero-delay timer fires only if something processes events, and the test never returns to
    // the event loop before checking.
    QTimer::singleShot(0, this, [&] { eventRan = true; });
    for (int i = 0; i < 20; ++i) {
        GetCommandOutput(QStringLiteral("seq 1 2000"), true, true);
        GetCommandOutput(QStringLiteral("hostrake-no-such-program"));
        try {
            // With neither stream asked for there is nothing to capture, and the call throws
            // RuntimeFailure number 5 instead of returning.
            GetCommandOutput(QStringLiteral("true"), false, false);
            QFAIL("nothing to capture, but no failure");
        } catch (const RuntimeFailure& failure) {
            QCOMPARE(failure.number(), 5);
        }
    }
    QVERIFY(eventRan); // window events run while the output is read
    QCOMPARE(openDescriptors(), before);
    int status = 0; // every child has been waited for: none is left, not even a zombie
    // waitpid(-1, WNOHANG) gives -1 with ECHILD only when this process has no child at all; a
    // zombie would return its pid, a running child 0.
    QCOMPARE(::waitpid(-1, &status, WNOHANG), -1);
    QCOMPARE(errno, ECHILD);
}

void TestCmdOutput::bounds_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<int>("maxMs");
    QTest::addColumn<QString>("expected");
    // A child that gets past the point where the capture should have ended
    // it leaves this file behind.
    const QString late = QStringLiteral("; touch ") + m_dir.filePath(QStringLiteral("late"));
    // yes never stops; the 4096-byte bound ends the capture at exactly 2048 lines of "y\n", long
    // before the 60-second limit.
    QTest::newRow("floods") << QStringLiteral("yes") << 4096 << 60000
                            << QStringLiteral("y\n").repeated(2048);
    // The 300 ms bound ends the capture during the sleep, and the child must be ended before it
    // reaches touch.
    QTest::newRow("hangs") << "/bin/sh -c \"printf x; sleep 30" + late + "\"" << 4096 << 300
                           << QStringLiteral("x");
    // End-of-file comes at once, but the child would sleep 2 s more; no "late" file means the
    // capture ended the child rather than waiting for it.
    QTest::newRow("closes its output, runs on")
        << "/bin/sh -c \"printf x; exec >&-; sleep 2" + late + "\"" << 4096 << 60000
        << QStringLiteral("x");
}

void TestCmdOutput::bounds()
{
    QFETCH(QString, commandLine);
    QFETCH(int, maxBytes);
    QFETCH(int, maxMs);
    QFETCH(QString, expected);
    QCOMPARE(GetCommandOutput(commandLine, true, false, CaptureBounds{maxBytes, maxMs}), expected);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("late"))));
    int status = 0; // the child has been ended and waited for
    QCOMPARE(::waitpid(-1, &status, WNOHANG), -1);
}

QTEST_GUILESS_MAIN(TestCmdOutput)
#include "test_cmd_output.moc"

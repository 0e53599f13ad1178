/*
 * Tests the two save commands and the command that clears the results. One save writes the result
 * list as CRLF-ended lines, the other writes each item followed by a comma, with one CRLF at the
 * end, and both go through a fake save dialog. Each test row gets a fresh temporary folder from
 * init and queues answers for the fake file and message dialogs, and report numbers are checked
 * through reportLines. Failures are forced through ResultFile's process-wide fault hook. The hook
 * is called with each ResultFile::Step and returns an errno value or 0, so every test that sets it
 * clears it afterwards.
 */
#include "Fakes.h"
#include "ResultFile.h"
#include "ResultsOutputCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

using namespace hostrake;
using test::FakeWindow;
using test::ShownDialog;

namespace {

// Selects which of the two save commands a data row drives; the metatype declaration below lets it
// sit in a test column.
enum Save { TextFile, CommaDelimited };

} // namespace

Q_DECLARE_METATYPE(Save)

namespace {

// Builds a fresh commands object on the window's context for each save, so it can also be called
// from inside a yield of another save.
void save(FakeWindow& w, Save kind)
{
    ResultsOutputCommands commands(w.context);
    if (kind == TextFile)
        commands.PushButton6_Click();
    else
        commands.PushButton12_Click();
}

// An absent or unreadable file reads as "<missing>", which can never match the empty bytes of an
// empty text save.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The table of tests that run once per save command.
void bothSaves()
{
    QTest::addColumn<Save>("kind");
    QTest::newRow("text") << TextFile;
    QTest::newRow("comma") << CommaDelimited;
}

// Keeps only the number of each error report, in order, so a test can require exactly one report
// with a given number.
QList<int> reportLines(const FakeWindow& w)
{
    QList<int> lines;
    for (const auto& r : w.dialogs.errorReports())
        lines.append(r.first);
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(hostrake::MessageAnswer)

class TestResultsSave : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every test row starts with an empty folder of its own.
    void init()
    {
        // Replacing the pointer destroys the previous QTemporaryDir, which removes the previous
        // row's folder and its files.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void formats_data();
    void formats();
    void longListInBlocks_data() { bothSaves(); }
    void longListInBlocks();
    void dialogSetupAndCancel_data() { bothSaves(); }
    void dialogSetupAndCancel();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void failedSaveReportsOnceAndKeepsOldFile_data();
    void failedSaveReportsOnceAndKeepsOldFile();
    void signalDuringSaveKeepsOldFile_data() { bothSaves(); }
    void signalDuringSaveKeepsOldFile();
    void fullDeviceStopsWritingAtTheFailingBlock();
    void writesTheListAsItWasWhenCounted_data();
    void writesTheListAsItWasWhenCounted();
    void clearResultsLeavesUrlListAlone();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString folder() const { return m_dir->path(); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestResultsSave::formats_data()
{
    QTest::addColumn<Save>("kind");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QByteArray>("expected");
    const QStringList three{"a", "b", "c"};
    // An item holding a comma and an empty item are written with no quoting, giving "x.org,a,b,,"
    // in the comma form.
    const QStringList comma{"x.org", "a,b", ""};
    // Trailing spaces in "a  " are kept in both formats, unlike the clipboard copy, and the text
    // is written as UTF-8, including a four-byte character.
    const QStringList accented{QStringLiteral("b\u00fccher.de"), "a  ",
                               QString::fromUtf8("x\xf0\x9f\x98\x80")};
    QTest::newRow("text, empty") << TextFile << QStringList{} << QByteArray("");
    QTest::newRow("text, one") << TextFile << QStringList{"a.example"}
                               << QByteArray("a.example\r\n");
    QTest::newRow("text, three") << TextFile << three << QByteArray("a\r\nb\r\nc\r\n");
    QTest::newRow("text, comma") << TextFile << comma << QByteArray("x.org\r\na,b\r\n\r\n");
    // The literal is split after \xbc because a hex escape would otherwise take the following "c"
    // as one more hex digit.
    QTest::newRow("text, UTF-8") << TextFile << accented
                                 << QByteArray("b\xc3\xbc"
                                               "cher.de\r\na  \r\n"
                                               "x\xf0\x9f\x98\x80\r\n");
    // An empty list still gets its single CRLF in the comma form, while the text form writes
    // nothing.
    QTest::newRow("comma, empty") << CommaDelimited << QStringList{} << QByteArray("\r\n");
    QTest::newRow("comma, one") << CommaDelimited << QStringList{"a.example"}
                                << QByteArray("a.example,\r\n");
    QTest::newRow("comma, three") << CommaDelimited << three << QByteArray("a,b,c,\r\n");
    QTest::newRow("comma, comma") << CommaDelimited << comma << QByteArray("x.org,a,b,,\r\n");
    QTest::newRow("comma, UTF-8") << CommaDelimited << accented
                                  << QByteArray("b\xc3\xbc"
                                                "cher.de,a  ,x\xf0\x9f\x98\x80,\r\n");
}

// A new file: no question, exact bytes, busy pointer around the write, one
// yield per item, no message.
void TestResultsSave::formats()
{
    QFETCH(Save, kind);
    QFETCH(QStringList, items);
    QFETCH(QByteArray, expected);
    FakeWindow w;
    w.results.append(items);
    QList<PointerShape> duringYield;
    // Records the pointer shape at each yield, so the test can show that every yield happens under
    // the busy pointer.
    w.pump.onYield = [&](int) { duringYield.append(w.pointer.current); };
    w.dialogs.fileAnswers.enqueue(path(QStringLiteral("out.txt")));
    save(w, kind);
    QCOMPARE(contentOf(path(QStringLiteral("out.txt"))), expected);
    QCOMPARE(w.dialogs.messageTexts(), QStringList{});
    QCOMPARE(w.pointer.history, (QList<PointerShape>{PointerShape::Busy, PointerShape::Default}));
    QCOMPARE(duringYield, QList<PointerShape>(items.size(), PointerShape::Busy));
    // Only out.txt is listed, so no temporary file used while writing is left.
    QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{"out.txt"});
}

// Several write blocks' worth, with a non-ASCII item now and then, and more
// than a worker finishes while events run.
void TestResultsSave::longListInBlocks()
{
    QFETCH(Save, kind);
    QStringList items;
    // Every thousandth item has accented characters, so multi-byte UTF-8 is scattered through the
    // blocks.
    for (int i = 0; i < 400000; ++i)
        items.append(i % 1000 == 0 ? QStringLiteral("\u00e9t\u00e9%1.fr").arg(i)
                                   : QStringLiteral("host%1.example.org").arg(i));
    FakeWindow w;
    w.results.append(items);
    w.dialogs.fileAnswers.enqueue(path(QStringLiteral("long.txt")));
    save(w, kind);
    const QString expected = kind == TextFile ? QString(items.join(QStringLiteral("\r\n")) + "\r\n")
                                              : QString(items.join(QLatin1Char(',')) + ",\r\n");
    // The output must be larger than ResultFile::BackgroundFinishBytes; this check fails if that
    // constant grows beyond what this list produces.
    QVERIFY(expected.size() > ResultFile::BackgroundFinishBytes);
    QVERIFY(contentOf(path(QStringLiteral("long.txt"))) == expected.toUtf8());
    QVERIFY(w.pump.count >= items.size()); // one per item, then while finishing
    QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{"long.txt"});
}

// The dialog is set up anew each time; Cancel ends silently without a file.
void TestResultsSave::dialogSetupAndCancel()
{
    QFETCH(Save, kind);
    FakeWindow w;
    w.results.append(QStringLiteral("a.example"));
    // Leftovers from an earlier dialog, which the save must replace with its own empty name and
    // filter.
    w.commonDialog.setFileName(QStringLiteral("left over from the open dialog"));
    w.commonDialog.setFilter(QStringLiteral("URL Files|*.txt|"));
    // No file answer is queued yet, so this save is the cancelled one.
    save(w, kind);
    QCOMPARE(w.dialogs.shown.size(), 1);
    const ShownDialog& d = w.dialogs.shown.first();
    QCOMPARE(d.kind, ShownDialog::Save);
    QCOMPARE(d.setup.title, QStringLiteral("Save"));
    QCOMPARE(d.setup.fileName, QString());
    QCOMPARE(d.setup.flags, quint32(0x280201));
    QCOMPARE(d.setup.filter, QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|"));
    // A cancelled save never shows the busy pointer and writes nothing.
    QVERIFY(w.pointer.history.isEmpty());
    QVERIFY(QDir(folder()).isEmpty());

    // A name typed without extension is used as it is.
    w.dialogs.fileAnswers.enqueue(path(QStringLiteral("plain")));
    save(w, kind);
    QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{"plain"});
}

void TestResultsSave::overwriteQuestion_data()
{
    QTest::addColumn<Save>("kind");
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray old("a much longer old content\r\nwith two lines\r\n");
    QTest::newRow("text, No") << TextFile << MessageAnswer::No << old;
    QTest::newRow("text, Yes") << TextFile << MessageAnswer::Yes << QByteArray("new\r\n");
    QTest::newRow("comma, No") << CommaDelimited << MessageAnswer::No << old;
    QTest::newRow("comma, Yes") << CommaDelimited << MessageAnswer::Yes << QByteArray("new,\r\n");
}

void TestResultsSave::overwriteQuestion()
{
    QFETCH(Save, kind);
    QFETCH(MessageAnswer, answer);
    QFETCH(QByteArray, expected);
    const QString target = path(QStringLiteral("old.txt"));
    // The old content is longer than "new\r\n", so any leftover tail of the old bytes would fail
    // the comparison.
    writeFile(target, "a much longer old content\r\nwith two lines\r\n");
    // The replaced file keeps its mode, read-only where the user may still
    // replace it.
    const auto mode = ::geteuid() == 0 ? QFile::ReadOwner | QFile::ReadGroup
                                       : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(target, mode));
    FakeWindow w;
    w.results.append(QStringLiteral("new"));
    w.dialogs.fileAnswers.enqueue(target);
    w.dialogs.messageAnswers.enqueue(answer);
    save(w, kind);

    QCOMPARE(w.dialogs.messageTexts(),
             QStringList{"Are you sure you wish to overwrite " + target + " ?"});
    const ShownDialog& box = w.dialogs.shown.last();
    QCOMPARE(box.title, QStringLiteral("Hostrake"));
    QCOMPARE(box.buttons, MessageButtons::YesNo);
    QCOMPARE(box.defaultButton, MessageAnswer::Yes);
    QCOMPARE(box.icon, MessageIcon::None);
    QCOMPARE(contentOf(target), expected);
    QCOMPARE(QFile::permissions(target) & 0x7077, mode);
    // The busy pointer appears only once the user answers Yes.
    QCOMPARE(w.pointer.history.isEmpty(), answer == MessageAnswer::No);
}

void TestResultsSave::failedSaveReportsOnceAndKeepsOldFile_data()
{
    QTest::addColumn<Save>("kind");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("count");
    // Every case runs for both formats, and a report number that differs between the formats is
    // chosen by kind.
    for (Save kind : {TextFile, CommaDelimited}) {
        const char* name = kind == TextFile ? "text" : "comma";
        QTest::addRow("%s, missing folder", name) << kind << "missing folder" << 130 << 3;
        QTest::addRow("%s, read-only file", name) << kind << "read-only file" << 130 << 3;
        QTest::addRow("%s, folder's name", name) << kind << "folder" << 130 << 3;
        QTest::addRow("%s, full device", name) << kind << "full device" << 140 << 3;
        // The new file cannot take the old one's place: the close fails.
        QTest::addRow("%s, old file became a folder", name)
            << kind << "became a folder" << (kind == TextFile ? 140 : 142) << 3;
        // The same case with 600000 items, so it also holds for a long save.
        QTest::addRow("%s, old file became a folder, long list", name)
            << kind << "became a folder" << (kind == TextFile ? 140 : 142) << 600000;
        // Writing in place could leave the old file cut short: refused.
        QTest::addRow("%s, writable file in a read-only folder", name)
            << kind << "read-only folder" << 130 << 3;
        // Each step of the writer failing with EIO.
        const int last = kind == TextFile ? 140 : 142;
        QTest::addRow("%s, no temporary file", name) << kind << "Create" << 130 << 3;
        QTest::addRow("%s, write fails", name) << kind << "Write" << 140 << 3;
        QTest::addRow("%s, flush to disk fails", name) << kind << "Sync" << last << 3;
        QTest::addRow("%s, flush to disk fails, long list", name)
            << kind << "Sync" << last << 600000;
        QTest::addRow("%s, naming the temporary file fails", name) << kind << "Link" << last << 3;
        QTest::addRow("%s, close fails", name) << kind << "Close" << last << 3;
        QTest::addRow("%s, rename fails", name) << kind << "Rename" << last << 3;
        // What closing the window does before it ends the process.
        QTest::addRow("%s, unfinished files removed before the rename", name)
            << kind << "removed" << last << 3;
    }
}

namespace {
// The step failWithEio fails. It is kept in a global because the hook is a plain function that
// cannot carry it.
ResultFile::Step g_failing;
int failWithEio(ResultFile::Step step)
{
    // Returns EIO for the chosen step and 0 for every other step, which lets them go on.
    return step == g_failing ? EIO : 0;
}
int removeBeforeRename(ResultFile::Step step)
{
    if (step == ResultFile::Step::Rename)
        ResultFile::removeUnfinished();
    return 0;
}
} // namespace

// The program ended by SIGTERM in the middle of a save (a logout, kill):
// the temporary file is gone, the old file keeps its content, and the
// process still ends by that signal. Run in a child process, which the
// signal ends.
void TestResultsSave::signalDuringSaveKeepsOldFile()
{
    QFETCH(Save, kind);
    const QString target = path(QStringLiteral("old.txt"));
    const QByteArray old("old content\r\n");
    writeFile(target, old);
    // The signal ends only the child process, so this process goes on to check the folder.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Installs the signal cleanup before the hook raises SIGTERM at the rename step.
        ResultFile::removeUnfinishedOnSignals();
        ResultFile::setFaultHook([](ResultFile::Step step) {
            if (step == ResultFile::Step::Rename)
                std::raise(SIGTERM);
            return 0;
        });
        FakeWindow w;
        w.results.append(QStringList{QStringLiteral("a.example"), QStringLiteral("b.example")});
        w.dialogs.fileAnswers.enqueue(target);
        // The _exit after this call is reached only if SIGTERM did not end the child. It skips the
        // test framework's exit handlers, and the parent then sees a normal exit instead of the
        // signal.
        save(w, kind);
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGTERM);
    QCOMPARE(contentOf(target), old);
    // QDir::Hidden also lists dot-named files, so a hidden temporary file left behind would show
    // here.
    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.txt"});
}

// Exactly one report, with the number of the step that failed; the old file
// keeps its content; the pointer is reset as usual.
void TestResultsSave::failedSaveReportsOnceAndKeepsOldFile()
{
    QFETCH(Save, kind);
    QFETCH(QString, setup);
    QFETCH(int, line);
    QFETCH(int, count);
    QString target = path(QStringLiteral("old.txt"));
    const QByteArray old("old content\r\n");
    if (setup == "missing folder") {
        target = path(QStringLiteral("no such folder/out.txt"));
    } else if (setup == "read-only file") {
        if (::geteuid() == 0)
            QSKIP("file permissions do not stop a privileged user");
        writeFile(target, old);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    } else if (setup == "folder") {
        target = path(QStringLiteral("sub"));
        QVERIFY(QDir(folder()).mkdir(QStringLiteral("sub")));
    } else if (setup == "full device") {
        // /dev/full opens for writing, fails every write with ENOSPC, and is not a regular file.
        target = QStringLiteral("/dev/full");
    } else if (setup == "read-only folder") {
        if (::geteuid() == 0)
            QSKIP("folder permissions do not stop a privileged user");
        QVERIFY(QDir(folder()).mkdir(QStringLiteral("locked")));
        target = path(QStringLiteral("locked/out.txt"));
        writeFile(target, old);
        // Gives the owner only read and search rights: out.txt stays writable, but no new entry
        // can be made beside it.
        QFile::setPermissions(path(QStringLiteral("locked")), QFile::ReadOwner | QFile::ExeOwner);
    } else {
        // The step cases, "removed" and "became a folder" all start from an existing old file.
        writeFile(target, old);
    }
    static const QStringList steps{"Create", "Write", "Sync", "Link", "Close", "Rename"};
    if (steps.contains(setup)) {
        // The list keeps the order of ResultFile::Step, so a name's index converts straight to the
        // step.
        g_failing = ResultFile::Step(steps.indexOf(setup));
        ResultFile::setFaultHook(failWithEio);
    }
    if (setup == "removed")
        ResultFile::setFaultHook(removeBeforeRename);
    FakeWindow w;
    QStringList items;
    for (int i = 0; i < count; ++i)
        items.append(QStringLiteral("%1.example").arg(i));
    w.results.append(items);
    w.dialogs.fileAnswers.enqueue(target);
    // At the first yield, the old file is swapped for a non-empty folder of the same name.
    w.pump.onYield = [&](int n) {
        if (setup == "became a folder" && n == 1) {
            QFile::remove(target);
            QDir(folder()).mkpath(QStringLiteral("old.txt/inside"));
        }
    };
    save(w, kind);
    // The hook is process-wide, so it is cleared before any check can end the test.
    ResultFile::setFaultHook(nullptr);
    // Gives write access back so the temporary folder can be removed; for setups without "locked"
    // the call just fails.
    QFile::setPermissions(path(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(reportLines(w), QList<int>{line});
    const QString description = w.dialogs.errorReports().first().second;
    QVERIFY(!description.isEmpty());
    // Injected failures must carry the system's text for EIO in the description.
    if (steps.contains(setup))
        QVERIFY2(description.contains(QString::fromLocal8Bit(strerror(EIO))),
                 qPrintable(description));
    if (setup == "Create")
        QVERIFY2(description.startsWith(QStringLiteral("Cannot create a temporary file in ")),
                 qPrintable(description));
    if (setup == "read-only folder") {
        QVERIFY2(description.contains(QStringLiteral("temporary file")), qPrintable(description));
        QCOMPARE(contentOf(target), old);
        QCOMPARE(QDir(path(QStringLiteral("locked"))).entryList(QDir::Files),
                 QStringList{"out.txt"});
    }
    QCOMPARE(w.pointer.current, PointerShape::Default);
    // An old regular file that the save could not replace keeps its bytes.
    if (setup == "read-only file" || setup == "removed" || steps.contains(setup))
        QCOMPARE(contentOf(target), old);
    if (setup == "became a folder")
        QVERIFY(QFileInfo::exists(target + QStringLiteral("/inside")));
    if (setup == "full device")
        QVERIFY(QFileInfo(target).exists() && !QFileInfo(target).isFile()); // still a device
    // No temporary file is left behind.
    QCOMPARE(QDir(folder()).entryList(QDir::Files),
             setup == "read-only file" || setup == "removed" || steps.contains(setup)
                 ? QStringList{"old.txt"}
                 : QStringList{});
}

// A long text file reaches the device block by block: the first failing
// block is reported as the write (136), and nothing is tried after it.
void TestResultsSave::fullDeviceStopsWritingAtTheFailingBlock()
{
    FakeWindow w;
    QStringList items;
    for (int i = 0; i < 200000; ++i)
        items.append(QStringLiteral("host%1.example.org").arg(i));
    w.results.append(items);
    w.dialogs.fileAnswers.enqueue(QStringLiteral("/dev/full"));
    save(w, TextFile);
    // The long list fails at a block write and is reported as 136, unlike the three-item
    // full-device case, which reports 140.
    QCOMPARE(reportLines(w), QList<int>{136});
    // Fewer yields than items shows the save stopped after the failing block instead of going
    // through the whole list.
    QVERIFY(w.pump.count < items.size());
    QCOMPARE(w.pointer.current, PointerShape::Default);
}

void TestResultsSave::writesTheListAsItWasWhenCounted_data()
{
    QTest::addColumn<Save>("kind");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("text") << TextFile << QByteArray("a\r\nb\r\nc\r\n");
    QTest::newRow("comma") << CommaDelimited << QByteArray("a,b,c,\r\n");
}

// Inside the save's yields: "Clear Results", more results, and a second save
// of the changed list, first to another file and then over the same file.
// Each save writes the list as it stood when it took its count.
void TestResultsSave::writesTheListAsItWasWhenCounted()
{
    QFETCH(Save, kind);
    QFETCH(QByteArray, expected);
    FakeWindow w;
    ResultsOutputCommands commands(w.context);
    w.results.append(QStringList{"a", "b", "c"});
    const QString target = path(QStringLiteral("out.txt"));
    const QString other = path(QStringLiteral("other.txt"));
    // Answers are taken in order: the outer save gets out.txt, the save at yield 1 gets other.txt,
    // and the save at yield 3 gets out.txt again.
    w.dialogs.fileAnswers.append({target, other, target});
    w.pump.onYield = [&](int n) {
        // Clearing and adding "d" here does not change what the outer save writes; it still writes
        // a, b and c.
        if (n == 1) {
            commands.PushButton9_Click();
            w.results.append(QStringLiteral("d"));
            save(w, kind); // other.txt, the new list
        } else if (n == 3) {
            save(w, kind); // out.txt again, finished before the outer save
        }
    };
    save(w, kind);
    QCOMPARE(reportLines(w), QList<int>{});
    // out.txt holds the outer save's list because the outer save finishes after the nested save to
    // the same file.
    QCOMPARE(contentOf(target), expected);
    QCOMPARE(contentOf(other), QByteArray(kind == TextFile ? "d\r\n" : "d,\r\n"));
    QCOMPARE(FakeWindow::texts(w.results), QStringList{"d"});
    QCOMPARE(QDir(folder()).entryList(QDir::Files), (QStringList{"other.txt", "out.txt"}));
    QCOMPARE(w.pointer.current, PointerShape::Default);
}

void TestResultsSave::clearResultsLeavesUrlListAlone()
{
    FakeWindow w;
    ResultsOutputCommands commands(w.context);
    // URLs and results are separate lists; clearing the results must leave both URLs in place.
    w.urls.append(QStringList{"http://www.a.org/", "http://www.b.org/"});
    w.results.append(QStringList{"a.org", "b.org"});
    commands.PushButton9_Click();
    QCOMPARE(w.results.count(), 0);
    QCOMPARE(w.urls.count(), 2);
    commands.PushButton9_Click(); // an empty list: nothing happens
    // Neither clear shows a dialog or changes the pointer.
    QVERIFY(w.dialogs.shown.isEmpty());
    QVERIFY(w.pointer.history.isEmpty());
}

QTEST_GUILESS_MAIN(TestResultsSave)
#include "test_results_save.moc"

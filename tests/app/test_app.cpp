/*
 * Tests two start-up behaviours: the program reports the folder of its real executable when
 * started through symbolic links, and files named on the command line load into the URL list after
 * start-up. NoStartup stubs out each start-up step, so Form1 loads with no skin, online check,
 * browser or splash.
 */
#include "CommandLine.h"
#include "Fakes.h"
#include "Form1.h"
#include "StartupEnvironment.h"
#include "ThrottledEventPump.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace hostrake;

namespace {

class NoStartup : public StartupEnvironment {
public:
    void applySkin(QWidget&) override {}
    void checkOnline() override {}
    void maybeOpenHomePage() override {}
    void splashShow() override {}
};

} // namespace

class TestApp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void programFolderThroughLinks();
    void commandLineFiles_data();
    void commandLineFiles();
};

// Started through a chain of symbolic links, as /usr/bin/hostrake is, the
// program still names the folder of its real executable.
void TestApp::programFolderThroughLinks()
{
    const QString real = QCoreApplication::applicationDirPath() + QStringLiteral("/hostrake");
    QTemporaryDir dir;
    const QString last = dir.filePath(QStringLiteral("hostrake"));
    QVERIFY(QFile::link(real, dir.filePath(QStringLiteral("first"))));
    // The second link is relative, so it resolves against its own folder to "first", making a
    // chain of two hops.
    QVERIFY(QFile::link(QStringLiteral("first"), last));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With this variable set, the test expects the program to print its folder on standard output
    // and exit with 0.
    env.insert(QString::fromLatin1(PrintProgramFolderVariable), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(last, {});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 0);
    // canonicalPath resolves any links in the test binary's own folder too, so both sides name the
    // same real folder.
    QCOMPARE(QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed(),
             QFileInfo(real).canonicalPath());
}

void TestApp::commandLineFiles_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("in order, a missing one reported")
        << QStringList{"b.txt", "missing.txt", "a.txt"} << QStringList{"b1", "a1", "a2"}
        << QStringList{"File not found"};
    QTest::newRow("a name after -- is a file")
        << QStringList{"--", "-c.txt"} << QStringList{"c1"} << QStringList{};
}

// Files named on the command line are loaded after start-up as a drop loads
// them; relative names mean the folder the program was started in.
void TestApp::commandLineFiles()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, urls);
    QFETCH(QStringList, messages);
    QTemporaryDir dir;
    for (const auto& [name, text] :
         {std::pair{"a.txt", "a1\na2\n"}, {"b.txt", "b1\n"}, {"-c.txt", "c1"}}) {
        QFile f(dir.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    const QString startFolder = QDir::currentPath();
    // Relative names in the rows must find the files just written, so the current folder is
    // switched for the call and restored at once.
    QDir::setCurrent(dir.path());
    // The first element takes the place of the program's name, ahead of the arguments.
    const QStringList files = filesToOpen(QStringList{"hostrake"} + arguments);
    QDir::setCurrent(startFolder);

    test::FakeDialogs dialogs;
    test::FakeClipboard clipboard;
    ThrottledEventPump pump;
    NoStartup startup;
    Form1 form({dialogs, clipboard, pump, startup, dir.path()});
    form.Form_Load();
    form.show();
    form.loadFiles(files);
    // An empty list right after loadFiles shows that loading is deferred; QTRY_COMPARE then lets
    // the event loop run until every line has arrived.
    QCOMPARE(form.urlList().count(), 0);
    QTRY_COMPARE(form.urlList().count(), int(urls.size()));
    QStringList loaded;
    // The list's entries are numbered from 1.
    for (int i = 1; i <= form.urlList().count(); ++i)
        loaded.append(form.urlList().text(i));
    QCOMPARE(loaded, urls);
    QCOMPARE(dialogs.messageTexts(), messages);
}

QTEST_MAIN(TestApp)
#include "test_app.moc"

/*
 * Tests the desktop startup steps against recording fakes: the online check reads the ping output
 * it is handed, the skin step acts on what sits at the skin path, and the style-sheet engine
 * accepts or rejects sheet content. Further tests cover the home-page draw, the system random
 * source, and a full DesktopStartup run whose command runner throws. The fakes keep every call,
 * box, URL and wait, so each test asserts on what a step did rather than on the screen. Tests that
 * set an application style sheet clear it again so later rows start unskinned.
 */
#include "AppInfo.h"
#include "CmdOutput.h"
#include "DesktopStartup.h"
#include "Fakes.h"
#include "QSettingsStore.h"
#include "Splash.h"
#include "StartupFakes.h"
#include "StartupRoutines.h"
#include "StyleSheetSkin.h"
#include "SystemRandomSource.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>
#include <sys/stat.h>

using namespace hostrake;
using namespace hostrake::test;

namespace {

// Creates any missing parent folders and then writes the bytes. A failing QVERIFY returns only
// from this helper, so the calling test goes on and fails at its own later checks.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A white main window with the four kinds of control that the skin
// recolours, and two that it leaves alone.
struct Window {
    // The window is black on white, so any child the skin leaves alone inherits a white Window
    // colour. The object name is what RecordingSkin reports as "attach Form1". The radio button
    // sits in the group box, and both the box and the main window count among the recoloured
    // controls.
    Window()
    {
        main.setObjectName(QStringLiteral("Form1"));
        main.setPalette(QPalette(Qt::black, Qt::white));
        auto* frame = new QGroupBox(&main);
        recoloured = {&main, new QLabel(&main), new QCheckBox(&main), new QRadioButton(frame),
                      frame};
        kept = {new QPushButton(&main), new QListView(&main)};
    }
    QWidget main;
    QList<QWidget*> recoloured;
    QList<QWidget*> kept;
};

// The colour that recoloured controls must take, read from the application palette at the time of
// the check.
QColor buttonFace()
{
    return QGuiApplication::palette().color(QPalette::Button);
}

} // namespace

class TestStartupRoutines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checkOnline_data();
    void checkOnline();
    void skinFile_data();
    void skinFile();
    void skinEngine_data();
    void skinEngine();
    void homePageDraw_data();
    void homePageDraw();
    void randomSourceIsFresh();
    void desktopStartupStepsGoOnAfterFailures();
};

void TestStartupRoutines::checkOnline_data()
{
    // Replies that contain "bytes" in either case count as online. A timeout, an unknown host,
    // empty output and the runner's failed-start text each cause one warning.
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("warned");
    QTest::newRow("Windows reply")
        << "Reply from 142.250.74.4: bytes=32 time=14ms TTL=117" << false;
    QTest::newRow("capital B") << "Reply from 142.250.74.4: Bytes=32 time=14ms TTL=117" << false;
    QTest::newRow("Unix reply")
        << "PING www.google.com (142.250.74.4) 56(84) bytes of data.\n64 bytes from "
           "142.250.74.4: icmp_seq=1 ttl=117 time=14.2 ms\n"
        << false;
    QTest::newRow("Unix timeout")
        << "PING www.google.com (142.250.74.4) 56(84) bytes of data.\n\n--- www.google.com ping "
           "statistics ---\n1 packets transmitted, 0 received, 100% packet loss, time 0ms\n"
        << true;
    QTest::newRow("unknown host")
        << "Ping request could not find host www.google.com. Please check the name." << true;
    QTest::newRow("nothing on stdout") << QString() << true;
    QTest::newRow("ping missing") << FailedToStartText() << true;
}

void TestStartupRoutines::checkOnline()
{
    QFETCH(QString, output);
    QFETCH(bool, warned);
    FakeRunner runner;
    runner.reply = output;
    FakeDialogs dialogs;
    CheckOnline(runner, dialogs);
    // The same single command is issued whatever the output says, so the check never retries.
    QCOMPARE(runner.calls, QStringList{QStringLiteral("ping -c 1 -w 3 www.google.com 10")});
    // An offline reply shows one box, and any reply counted as online shows none.
    QCOMPARE(dialogs.shown.size(), warned ? 1 : 0);
    if (warned) {
        const ShownDialog& box = dialogs.shown.first();
        QCOMPARE(box.text, QStringLiteral("You must be online to use this software accurately."));
        QCOMPARE(box.title, QStringLiteral("Hostrake"));
        QCOMPARE(box.buttons, MessageButtons::Ok);
        QCOMPARE(box.icon, MessageIcon::None);
    }
}

void TestStartupRoutines::skinFile_data()
{
    // Each kind places something different at the skin path, or nothing at all. Only a regular
    // file, or a link that resolves to one, counts as a skin.
    QTest::addColumn<QString>("kind");
    QTest::newRow("file") << QStringLiteral("file");
    QTest::newRow("link to a file") << QStringLiteral("link");
    QTest::newRow("no x folder") << QStringLiteral("none");
    QTest::newRow("o.cjs is a folder") << QStringLiteral("folder");
    QTest::newRow("o.cjs is a FIFO") << QStringLiteral("fifo");
}

void TestStartupRoutines::skinFile()
{
    QFETCH(QString, kind);
    QTemporaryDir program;
    const QString path = SkinPath(program.path());
    // For "folder" this creates the skin path itself as a directory, inside x. For the other kinds
    // it creates only x.
    QDir().mkpath(program.path() + (kind == QLatin1String("folder") ? "/x/o.cjs" : "/x"));
    if (kind == QLatin1String("none"))
        QDir(program.path()).rmdir(QStringLiteral("x"));
    if (kind == QLatin1String("file"))
        writeFile(path, "QWidget {}");
    // The link points at the test binary. Its content does not matter, because RecordingSkin only
    // records the calls it receives.
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), path));
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    Window w;
    RecordingSkin skin(w.main);
    ApplySkin(w.main, program.path(), skin);

    const bool applied = kind == QLatin1String("file") || kind == QLatin1String("link");
    // The full call sequence RecordingSkin must see, in this order: the load with the path,
    // reading and then setting the options, the dialogs and reject switches, and finally the
    // attach to the main window.
    const QStringList calls{
        "load " + path + " []", "options", "options = 17", "dialogs 1", "reject 1", "attach Form1"};
    QCOMPARE(skin.calls, applied ? calls : QStringList());
    if (applied)
        QCOMPARE(skin.backgroundAtLoad, buttonFace()); // recoloured before the skin loads
    for (QWidget* c : w.recoloured)                    // white otherwise, inherited from the window
        QCOMPARE(c->palette().color(QPalette::Window) == buttonFace(), applied);
    // Buttons and list views must never have autoFillBackground switched on, whether or not the
    // skin applied.
    for (QWidget* c : w.kept)
        QVERIFY(!c->autoFillBackground());
}

void TestStartupRoutines::skinEngine_data()
{
    // A sheet applies only when the option bit is set and the content passes the checks. Braces
    // inside comments or strings are not counted. An unclosed brace is rejected only when
    // rejectDamaged is on. Bytes that are not UTF-8, NUL or control bytes, and a size one byte
    // over MaxSkinBytes are always rejected.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<quint32>("options");
    QTest::addColumn<bool>("rejectDamaged");
    QTest::addColumn<bool>("applied");
    QTest::newRow("style sheet") << QByteArray("QWidget { background: #dde; }") << 1u << true
                                 << true;
    QTest::newRow("option bit off") << QByteArray("QWidget {}") << 0u << true << false;
    QTest::newRow("brace in a comment") << QByteArray("/* } */ QLabel {}") << 1u << true << true;
    QTest::newRow("brace in a string")
        << QByteArray("QLabel { qproperty-text: \"{\"; }") << 1u << true << true;
    QTest::newRow("cut short") << QByteArray("QWidget { color: red;") << 1u << true << false;
    QTest::newRow("cut short, kept") << QByteArray("QWidget { color: red;") << 1u << false << true;
    QTest::newRow("not UTF-8") << QByteArray("QLabel { font-family: \"\xE9\"; }") << 1u << true
                               << false;
    QTest::newRow("binary") << QByteArray("QWidget {}\0\x01", 12) << 1u << true << false;
    QTest::newRow("too large") << QByteArray(StyleSheetSkin::MaxSkinBytes + 1, ' ') << 1u << true
                               << false;
}

void TestStartupRoutines::skinEngine()
{
    QFETCH(QByteArray, content);
    QFETCH(quint32, options);
    QFETCH(bool, rejectDamaged);
    QFETCH(bool, applied);
    QTemporaryDir program;
    writeFile(SkinPath(program.path()), content);
    // Each ignoreMessage absorbs one warning, so this queues two. QTest fails the test if a queued
    // message never arrives.
    if (applied && !rejectDamaged) { // Qt itself reports the sheet it cannot parse
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not parse")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not parse")));
    }
    Window w;
    StyleSheetSkin skin;
    skin.loadSkin(SkinPath(program.path()), QString());
    skin.setOptions(options);
    skin.setApplyToDialogs(true);
    skin.setRejectDamaged(rejectDamaged);
    skin.attachWindow(w.main);
    // When the sheet applies, its text must be on both the window and the application. Otherwise
    // both stay empty.
    const QString sheet = applied ? QString::fromUtf8(content) : QString();
    QCOMPARE(w.main.styleSheet(), sheet);
    QCOMPARE(qApp->styleSheet(), sheet);
    // Clears the application sheet so the next row starts with no skin.
    qApp->setStyleSheet(QString());
}

void TestStartupRoutines::homePageDraw_data()
{
    // The rows fit n = floor(r * 100) + 1, capped at 100. For example, 0.06 gives 6 + 1 = 7, 0.07
    // gives 7.000…01, which floors to 7 and gives 8, and 1.0 gives 101, which is capped to 100.
    QTest::addColumn<double>("r");
    QTest::addColumn<int>("n");
    QTest::newRow("lowest") << 0.0 << 1;
    QTest::newRow("7, lower edge") << 0.06 << 7;
    QTest::newRow("7, upper edge") << 0.0699999 << 7;
    QTest::newRow("just above 7") << 0.07 << 8;
    QTest::newRow("highest") << 0.9999999999 << 100;
    QTest::newRow("out of range") << 1.0 << 100;
}

void TestStartupRoutines::homePageDraw()
{
    QFETCH(double, r);
    QFETCH(int, n);
    QCOMPARE(HomePageDraw(r), n);
    FixedRandom random(r);
    RecordingBrowser browser;
    // MaybeOpenHomePage must draw exactly once and open the home page only when the draw comes out
    // as 7.
    MaybeOpenHomePage(random, browser);
    QCOMPARE(random.draws, 1);
    QCOMPARE(browser.opened, n == 7 ? QStringList{AppInfo::homePage()} : QStringList());
}

void TestStartupRoutines::randomSourceIsFresh()
{
    // Four draws from each source are compared. Two sources could only give the same list if they
    // started from the same state.
    SystemRandomSource first; // two starts draw different sequences
    SystemRandomSource second;
    QList<double> a;
    QList<double> b;
    for (int i = 0; i < 4; ++i)
        a.append(first.next()), b.append(second.next());
    QVERIFY(a != b);
}

void TestStartupRoutines::desktopStartupStepsGoOnAfterFailures()
{
    // Every command run throws a plain std::runtime_error, and the steps must contain it.
    struct ThrowingRunner : CommandRunner {
        QString output(const QString&, bool, bool) override
        {
            throw std::runtime_error("no process table");
        }
    } runner;
    QTemporaryDir program;
    writeFile(SkinPath(program.path()), "QWidget {}");
    MemorySettings settings;
    FakeClock clock;
    // 0.065 gives floor(6.5) + 1 = 7, so the home-page step opens the page.
    FixedRandom random(0.065);
    RecordingBrowser browser;
    Window w;
    RecordingSkin skin(w.main);
    FakeDialogs dialogs;
    // Every fake goes into one DesktopStartup together with the temporary program folder, which
    // holds a skin file.
    DesktopStartup startup(
        {settings, clock, random, runner, browser, skin, dialogs, program.path()});
    startup.applySkin(w.main);
    startup.checkOnline(); // the failure stays inside the step
    startup.maybeOpenHomePage();
    startup.splashShow(); // no Splash folder: returns at once
    // Six calls is the full sequence checked in skinFile, so the skin still applied even though
    // the runner throws in a later step.
    QCOMPARE(skin.calls.size(), 6);
    // No box appears, so the thrown error produced no offline warning.
    QVERIFY(dialogs.shown.isEmpty());
    QCOMPARE(browser.opened, QStringList{AppInfo::homePage()});
    // No recorded waits means the splash step never waited on the clock.
    QVERIFY(clock.waits.isEmpty());

    // The program's own environment, off the user's settings; the steps that
    // would ping or open a browser are left out.
    QTemporaryDir store;
    // The real environment keeps its settings in a temporary folder, so the user's stored settings
    // are not touched.
    auto real =
        makeDesktopStartup(dialogs, program.path(), std::make_unique<QSettingsStore>(store.path()));
    Window skinned;
    real->applySkin(skinned.main);
    // The real skin puts the file's text onto the window as its style sheet.
    QCOMPARE(skinned.main.styleSheet(), QStringLiteral("QWidget {}"));
    qApp->setStyleSheet(QString());
    real->splashShow();
}

QTEST_MAIN(TestStartupRoutines)
#include "test_startup_routines.moc"

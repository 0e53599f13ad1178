/*
 * Tests the start-up splash: whether it shows, which picture it takes from the program's Splash
 * folder, its layout, its check box and the settings store behind that box. SplashShow returns
 * only after its wait and after hiding, so each test inspects the window from FakeClock's
 * duringWait hook, which runs inside that wait. Settings come from MemorySettings or from a
 * QSettingsStore on a temporary folder. The last test checks WaitSeconds on its own, with a fake
 * and a real clock.
 */
#include "AppInfo.h"
#include "MonotonicClock.h"
#include "QSettingsStore.h"
#include "Splash.h"
#include "StartupFakes.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using namespace hostrake;
using test::FakeClock;
using test::MemorySettings;

namespace {

// Puts the named entries into program/Splash: "name.png:W" is a picture W
// pixels wide and 20 high, "name/" a folder, "name|" a FIFO, "name!" a file
// that is no picture.
void prepareSplashFolder(const QString& program, const QStringList& entries)
{
    const QString splash = program + QStringLiteral("/Splash/");
    QVERIFY(QDir().mkpath(splash));
    for (const QString& entry : entries) {
        // The part before ':' names the entry; only picture entries use the part after it, as the
        // width.
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        if (name.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(splash + name));
        } else if (name.endsWith(QLatin1Char('|'))) {
            QCOMPARE(::mkfifo(QFile::encodeName(splash + name.chopped(1)).constData(), 0600), 0);
        } else if (name.endsWith(QLatin1Char('!'))) {
            QFile file(splash + name.chopped(1));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a picture") > 0);
        } else {
            QImage image(entry.section(QLatin1Char(':'), 1).toInt(), 20, QImage::Format_RGB32);
            image.fill(Qt::darkBlue);
            QVERIFY(image.save(splash + name, "PNG"));
        }
    }
}

// Runs the splash and returns its width while it was up; -1 when not shown.
int shownWidth(const QString& program, SettingsStore& settings)
{
    FakeClock clock;
    Splash splash(settings, clock, program);
    int width = -1;
    // -2 means the wait ran while the splash was hidden and -3 that it stayed up after SplashShow
    // returned, so neither can pass for a width or for -1.
    clock.duringWait = [&] { width = splash.isVisible() ? splash.width() : -2; };
    splash.SplashShow();
    return splash.isVisible() ? -3 : width;
}

} // namespace

class TestSplash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showAgainSetting_data();
    void showAgainSetting();
    void pictureFolder_data();
    void pictureFolder();
    void layoutOfA4500By3000TwipsPicture();
    void check1WritesAtOnceAndLasts();
    void settingsReadOnlyFromSmallRegularFile_data();
    void settingsReadOnlyFromSmallRegularFile();
    void waitEndsOnTimeWithoutSpinning();
};

void TestSplash::showAgainSetting_data()
{
    QTest::addColumn<QString>("stored"); // null: missing
    QTest::addColumn<bool>("shown");
    QTest::newRow("missing") << QString() << true;
    QTest::newRow("0") << QStringLiteral("0") << true;
    QTest::newRow("1") << QStringLiteral("1") << false;
    // Any finite non-zero number, spaces around it allowed, hides the splash; "0.0", words and nan
    // all leave it shown.
    QTest::newRow("other number") << QStringLiteral(" -2 ") << false;
    QTest::newRow("0.0") << QStringLiteral("0.0") << true;
    QTest::newRow("not a number") << QStringLiteral("yes") << true;
    QTest::newRow("not finite") << QStringLiteral("nan") << true;
}

void TestSplash::showAgainSetting()
{
    QFETCH(QString, stored);
    QFETCH(bool, shown);
    QTemporaryDir program;
    prepareSplashFolder(program.path(), {QStringLiteral("picture.png:30")});
    MemorySettings settings;
    if (!stored.isNull())
        settings.setValue(AppInfo::settingsApplication(), AppInfo::settingsSection(),
                          Splash::ShowAgainKey(), stored);
    QCOMPARE(shownWidth(program.path(), settings), shown ? 30 : -1);
}

void TestSplash::pictureFolder_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("width"); // -1: nothing shown
    // The single empty entry marks this row: pictureFolder then creates no Splash folder and
    // checks that none exists.
    QTest::newRow("no folder") << QStringList{QStringLiteral("")} << -1;
    QTest::newRow("empty folder") << QStringList() << -1;
    QTest::newRow("only a hidden file") << QStringList{QStringLiteral(".a.png:30")} << -1;
    QTest::newRow("only a sub-folder") << QStringList{QStringLiteral("a.png/")} << -1;
    // Opening a FIFO would block the start-up; it is not an ordinary file.
    QTest::newRow("FIFO first") << QStringList{"a.png|", "b.png:40"} << 40;
    // The first ordinary file is taken even when it is no picture; the splash then shows nothing
    // instead of falling back to b.png.
    QTest::newRow("first file no picture") << QStringList{"a.png!", "b.png:40"} << -1;
    // Entries are sorted by name, so a.png wins over b.png, which was made first.
    QTest::newRow("first by name") << QStringList{"b.png:40", "a.png:10", "c.png:50"} << 10;
    // Sorting compares code units, and 'B' (0x42) comes before 'a' (0x61), so B.png with width 40
    // wins.
    QTest::newRow("code-unit order") << QStringList{"a.png:10", "B.png:40"} << 40;
}

void TestSplash::pictureFolder()
{
    QFETCH(QStringList, entries);
    QFETCH(int, width);
    QTemporaryDir program;
    if (entries != QStringList{QString()})
        prepareSplashFolder(program.path(), entries);
    else
        QVERIFY(!QDir(program.path() + QStringLiteral("/Splash")).exists());
    MemorySettings settings;
    QCOMPARE(shownWidth(program.path(), settings), width);
}

void TestSplash::layoutOfA4500By3000TwipsPicture()
{
    // Twips in, twips out: the window and Image1 are 300 twips taller than the picture, 3000 + 300
    // = 3300.
    const SplashLayout twips = splashLayout(4500, 3000);
    QCOMPARE(twips.window, QRect(0, 0, 4500, 3300));
    QCOMPARE(twips.image1, QRect(0, 0, 4500, 3300));
    QCOMPARE(twips.check1, QRect(120, 2905, 4215, 375));
    // The lines run to 10000 twips, past the window, so its edge clips them; part() below does the
    // same by intersecting with splash.rect().
    QCOMPARE(twips.lines[2], QLine(4490, 0, 4490, 10000));
    QCOMPARE(twips.lines[3], QLine(0, 3290, 10000, 3290));

    // The same picture on screen: 300 x 200 pixels.
    QTemporaryDir program;
    QVERIFY(QDir().mkpath(program.path() + QStringLiteral("/Splash")));
    QVERIFY(QImage(300, 200, QImage::Format_RGB32)
                .save(program.path() + QStringLiteral("/Splash/p.png")));
    MemorySettings settings;
    FakeClock clock;
    Splash splash(settings, clock, program.path());
    QCOMPARE(splash.windowType(), Qt::SplashScreen); // no task-bar entry
    clock.duringWait = [&] {
        QVERIFY(splash.isVisible());
        QCOMPARE(splash.windowTitle(), AppInfo::title());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Centred on the primary screen at 300 x 220 pixels, the twip layout at 15 twips per
        // pixel: 4500 / 15 = 300, 3300 / 15 = 220.
        QCOMPARE(splash.geometry(), QRect(screen.x() + (screen.width() - 300) / 2,
                                          screen.y() + (screen.height() - 220) / 2, 300, 220));
        const auto part = [&](const char* name) {
            return splash.findChild<QWidget*>(QLatin1String(name))
                ->geometry()
                .intersected(splash.rect());
        };
        QCOMPARE(part("Image1"), QRect(0, 0, 300, 220));
        // Pixels truncate twips: 120 / 15 = 8, 2905 / 15 = 193.67 becomes 193, 4215 / 15 = 281,
        // 375 / 15 = 25.
        QCOMPARE(part("Check1"), QRect(8, 193, 281, 25));
        const QImage check = splash.findChild<QWidget*>(QStringLiteral("Check1"))->grab().toImage();
        QCOMPARE(check.pixelColor(check.width() - 2, 2), QColor(Qt::white)); // like the window
        QCOMPARE(part("Line1"), QRect(0, 0, 1, 220));
        QCOMPARE(part("Line2"), QRect(0, 0, 300, 1));
        // 4490 / 15 = 299.33 gives x 299, the right-most column; Line4 lands on row 219 the same
        // way.
        QCOMPARE(part("Line3"), QRect(299, 0, 1, 220));
        QCOMPARE(part("Line4"), QRect(0, 219, 300, 1));
    };
    splash.SplashShow();
    // With step 0 the fake clock jumps by what was asked, so a single wait of ShowSeconds covers
    // the whole showing.
    QCOMPARE(clock.waits, QList<double>{Splash::ShowSeconds()});
    QVERIFY(!splash.isVisible());
}

void TestSplash::check1WritesAtOnceAndLasts()
{
    QTemporaryDir program;
    prepareSplashFolder(program.path(), {QStringLiteral("picture.png:30")});
    QTemporaryDir store; // never the user's own settings
    QSettingsStore settings(store.path());
    FakeClock clock;
    Splash splash(settings, clock, program.path());
    QStringList seen;
    clock.duringWait = [&] {
        // Each click toggles the box, and a fresh store on the same folder already sees the new
        // value, so each click is written at once: checked gives "1", unchecked "0".
        for (int i = 0; i < 3; ++i) {
            splash.findChild<QCheckBox*>(QStringLiteral("Check1"))->click();
            seen.append(QSettingsStore(store.path())
                            .value(AppInfo::settingsApplication(), AppInfo::settingsSection(),
                                   Splash::ShowAgainKey(), QString()));
        }
    };
    splash.SplashShow();
    QCOMPARE(seen, (QStringList{"1", "0", "1"}));

    QSettingsStore nextStart(store.path());
    // The "1" left by the last click keeps the splash hidden on the next start.
    QCOMPARE(shownWidth(program.path(), nextStart), -1);
}

void TestSplash::settingsReadOnlyFromSmallRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("read");
    QTest::newRow("regular") << QStringLiteral("file") << QStringLiteral("1");
    QTest::newRow("FIFO: not opened") << QStringLiteral("fifo") << QStringLiteral("default");
    QTest::newRow("over 64 KB") << QStringLiteral("large") << QStringLiteral("default");
}

// A settings file that is not a small regular file counts as absent, and is
// not written over either.
void TestSplash::settingsReadOnlyFromSmallRegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, read);
    QTemporaryDir store;
    const QString app = AppInfo::settingsApplication();
    const QString section = AppInfo::settingsSection();
    // Where QSettingsStore keeps this section: <store>/<application>/<section>.ini.
    const QString file = store.path() + '/' + app + '/' + section + QStringLiteral(".ini");
    QVERIFY(QDir(store.path()).mkdir(app));
    QByteArray content("[General]\nShowAgain=1\n");
    if (kind == QLatin1String("large"))
        content += "Padding=" + QByteArray(70000, 'x') + '\n';
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QSettingsStore settings(store.path());
    QCOMPARE(settings.value(app, section, Splash::ShowAgainKey(), QStringLiteral("default")), read);
    // Writing must leave both kinds of rejected file as they were.
    settings.setValue(app, section, Splash::ShowAgainKey(), QStringLiteral("0"));
    if (kind == QLatin1String("fifo"))
        QVERIFY(!QFileInfo(file).isFile());
    // The oversized file keeps its byte count, so it was not rewritten.
    if (kind == QLatin1String("large"))
        QCOMPARE(QFileInfo(file).size(), content.size());
}

void TestSplash::waitEndsOnTimeWithoutSpinning()
{
    // Waits may end early; the wait goes on until the time has passed.
    FakeClock fake;
    fake.step = 1.5;
    // Traced: it asks 4.0 and the clock moves 1.5, leaving 2.5; asks 2.5, moves 1.5, leaving 1.0;
    // asks 1.0, moves 1.5 and the deadline has passed, so there are three waits.
    WaitSeconds(fake, 4.0);
    QCOMPARE(fake.waits, (QList<double>{4.0, 2.5, 1.0}));

    struct CountingClock : StartupClock {
        double now() const override { return real.now(); }
        void processEventsFor(double seconds) override
        {
            ++passes;
            real.processEventsFor(seconds);
        }
        MonotonicClock real;
        int passes = 0;
    } clock;
    bool eventRan = false;
    // The 20 ms timer fires only if the waits process events.
    QTimer::singleShot(20, this, [&] { eventRan = true; });
    const double start = clock.now();
    WaitSeconds(clock, 0.2);
    QVERIFY(clock.now() - start >= 0.2);
    QVERIFY(eventRan);
    // At most five passes in 0.2 s means each pass really waits instead of returning at once.
    QVERIFY2(clock.passes <= 5, qPrintable(QString::number(clock.passes))); // sleeps, no spinning
}

QTEST_MAIN(TestSplash)
#include "test_splash.moc"

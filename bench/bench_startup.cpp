// Start-up time of the program's environment: process start to main window
// shown (offscreen), with the splash switched off and the ping replaced by a
// real child that prints a reply line. Each start is a fresh process.
// Also: how fast the console capture reads a large output.
//
// --count N: size of the capture figure (N lines of 64 bytes). The start-up
// itself is timed over StartRuns fresh processes whatever N is.

#include "AppInfo.h"
#include "BenchSupport.h"
#include "BrowserLauncher.h"
#include "CmdOutput.h"
#include "ConsoleCommandRunner.h"
#include "DesktopStartup.h"
#include "Fakes.h"
#include "MonotonicClock.h"
#include "QSettingsStore.h"
#include "RandomSource.h"
#include "StyleSheetSkin.h"

#include <QApplication>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace hostrake;

namespace {

constexpr int StartRuns = 10;

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts); // the same clock in every process
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The ping of the online check, replaced by a local command with a reply.
class ReplyingRunner final : public CommandRunner {
public:
    QString output(const QString&, bool out, bool err) override
    {
        QString text = m_real.output(
            QStringLiteral("printf \"64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.04 ms\\n\""),
            out, err);
        endedAt = monotonicNs();
        return text;
    }
    qint64 endedAt = 0;

private:
    ConsoleCommandRunner m_real;
};

class NoDraw final : public RandomSource {
public:
    double next() override { return 0.5; } // never the home page
};

class NoBrowser final : public BrowserLauncher {
public:
    void open(const QString&) override {}
};

// One start: the start-up steps in the main window's order, then the window
// is shown. Prints the times the parent needs.
int child(int argc, char** argv, const QString& settingsFolder)
{
    QApplication app(argc, argv);
    const qint64 appReady = monotonicNs();
    QSettingsStore settings(settingsFolder);
    MonotonicClock clock;
    NoDraw random;
    ReplyingRunner commands;
    NoBrowser browser;
    StyleSheetSkin skin;
    test::FakeDialogs dialogs;
    DesktopStartup startup({settings, clock, random, commands, browser, skin, dialogs,
                            QCoreApplication::applicationDirPath()});

    // A window of the main window's size with a similar set of controls.
    QWidget window;
    window.setFixedSize(536, 550);
    new QListView(&window);
    new QListView(&window);
    for (int i = 0; i < 13; ++i)
        new QPushButton(QStringLiteral("Button %1").arg(i), &window);

    startup.applySkin(window);
    startup.checkOnline();
    window.move(100, 100);
    startup.maybeOpenHomePage();
    startup.splashShow();
    window.setWindowTitle(AppInfo::title());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 5000))
        return 1;
    const qint64 shown = monotonicNs();
    std::printf("%lld %lld %lld %d\n", appReady, commands.endedAt, shown,
                int(dialogs.shown.size()));
    return 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--child")
            return child(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
    }
    QCoreApplication app(argc, argv);
    const int lines = bench::countArgument(argc, argv, 100000);

    // The splash stays hidden, as after "Hide this at next startup".
    QTemporaryDir settingsFolder;
    QSettingsStore(settingsFolder.path())
        .setValue(AppInfo::settingsApplication(), AppInfo::settingsSection(),
                  QStringLiteral("ShowAgain"), QStringLiteral("1"));

    std::vector<double> toShown, toApp, afterPing;
    int warnings = 0;
    for (int run = 0; run < StartRuns; ++run) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        const qint64 started = monotonicNs();
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--child"), settingsFolder.path()});
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            std::fprintf(stderr, "start-up run failed\n");
            return 1;
        }
        const QList<QByteArray> f = process.readAllStandardOutput().trimmed().split(' ');
        if (f.size() != 4)
            return 1;
        toApp.push_back(double(f[0].toLongLong() - started) / 1e6);
        afterPing.push_back(double(f[2].toLongLong() - f[1].toLongLong()) / 1e6);
        toShown.push_back(double(f[2].toLongLong() - started) / 1e6);
        warnings += f[3].toInt();
    }

    // Capture throughput: 64-byte lines through the 1024-byte read loop.
    const QString command =
        QStringLiteral("/bin/sh -c \"yes 012345678901234567890123456789012345678901234567890123456"
                       "789012 | head -n %1\"")
            .arg(lines);
    QString captured;
    const double captureSeconds = bench::seconds([&] { captured = GetCommandOutput(command); });

    std::printf("start-up runs:                      %d (splash hidden, ping replaced)\n",
                StartRuns);
    std::printf("process start -> QApplication:      median %.1f ms  (min %.1f, max %.1f)\n",
                median(toApp), *std::min_element(toApp.begin(), toApp.end()),
                *std::max_element(toApp.begin(), toApp.end()));
    std::printf("process start -> window shown:      median %.1f ms  (min %.1f, max %.1f)\n",
                median(toShown), *std::min_element(toShown.begin(), toShown.end()),
                *std::max_element(toShown.begin(), toShown.end()));
    std::printf("ping command ended -> window shown: median %.1f ms  (max %.1f; target < 1000)\n",
                median(afterPing), *std::max_element(afterPing.begin(), afterPing.end()));
    std::printf("offline warnings:                   %d (expected 0)\n", warnings);
    std::printf("capture:                            %d lines, %.1f MB in %.3f s (%.0f MB/s)\n",
                int(captured.size() / 64), captured.size() / 1e6, captureSeconds,
                captured.size() / 1e6 / captureSeconds);
    std::printf("peak memory:                        %.1f MB\n", bench::peakMemoryMB());
    return 0;
}

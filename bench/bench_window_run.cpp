// "Start Extracting" clicked in the shown window (offscreen) on a generated
// URL list, next to the engine-only run on the same input: wall time and the
// longest gap between two event-loop turns during the run.

#include "BenchSupport.h"
#include "ExtractionRun.h"
#include "Fakes.h"
#include "Form1.h"
#include "StartupEnvironment.h"
#include "ThrottledEventPump.h"
#include "UrlGenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

using namespace hostrake;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    const int count = bench::countArgument(argc, argv, 1000000);
    const QStringList urls = bench::generateUrls(count);

    test::FakeWindow engineOnly;
    engineOnly.urls.append(urls);
    const double engineSeconds = bench::seconds([&] { PushButton2_Click(engineOnly.context); });

    test::FakeDialogs dialogs;
    test::FakeClipboard clipboard;
    NullStartupEnvironment startup;
    ThrottledEventPump pump;
    Form1 form({dialogs, clipboard, pump, startup, QCoreApplication::applicationDirPath()});
    form.Form_Load();
    form.show();
    form.urlList().append(urls);
    QCoreApplication::processEvents();

    // A 1 ms timer fires at every event-loop turn that comes at least 1 ms
    // after the last one, so its longest gap is the longest blocked stretch.
    QElapsedTimer sinceTurn;
    qint64 longestGapNs = 0;
    int turns = 0;
    QTimer turnTimer;
    turnTimer.setInterval(1);
    turnTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&turnTimer, &QTimer::timeout, &form, [&] {
        longestGapNs = std::max(longestGapNs, sinceTurn.nsecsElapsed());
        sinceTurn.restart();
        ++turns;
    });
    auto* start = form.findChild<QPushButton*>(QStringLiteral("PushButton2"));
    QElapsedTimer wall;
    dialogs.onMessage = [&](const QString& text) {
        if (text == QLatin1String("Done."))
            turnTimer.stop();
    };
    // Clicked from outside any event dispatch, as a user's click would be
    // delivered: the run's own yields are then the only event-loop turns.
    turnTimer.start();
    sinceTurn.start();
    wall.start();
    start->click();
    const double windowSeconds = double(wall.nsecsElapsed()) / 1e9;

    std::printf("URLs:                      %d\n", count);
    std::printf("distinct results:          %d\n", form.resultList().count());
    std::printf("engine-only run:           %.3f s\n", engineSeconds);
    std::printf("run in the window:         %.3f s  (%.2fx engine-only)\n", windowSeconds,
                windowSeconds / engineSeconds);
    std::printf("event-loop turns:          %d\n", turns);
    std::printf("longest event-loop gap:    %.1f ms\n", double(longestGapNs) / 1e6);
    std::printf("peak memory:               %.1f MB\n", bench::peakMemoryMB());
    return 0;
}

// "Start Extracting" clicked in the shown window (offscreen), next to the
// engine-only run on the same input: wall time and the longest gap between two
// event-loop turns during the run. "--file PATH" runs on the URLs of a file
// (for example a list of real URLs) instead of generated ones; "--rounds N"
// alternates the two runs N times and prints the median ratio; "--outputs"
// then fills the result list with every URL, ticks them all, and measures
// "Save Results As Text File", "Save As Comma Delimited" and "Copy To
// Results Clipboard" on it; "--load" fills the shown URL list through "Load
// URLs From Text File" (of the --file, or of a file of the generated URLs)
// and measures that first, with the process's peak memory once the rows are
// shown.

#include "BenchSupport.h"
#include "ExtractionRun.h"
#include "Fakes.h"
#include "FileToList.h"
#include "Form1.h"
#include "StartupEnvironment.h"
#include "ThrottledEventPump.h"
#include "UrlGenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <vector>

using namespace hostrake;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    const int count = bench::countArgument(argc, argv, 1000000);
    QString path;
    int rounds = 1;
    bool outputs = false;
    bool load = false;
    for (int i = 1; i < argc; ++i) {
        outputs = outputs || QByteArray(argv[i]) == "--outputs";
        load = load || QByteArray(argv[i]) == "--load";
    }
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--file")
            path = QFile::decodeName(argv[i + 1]);
        if (QByteArray(argv[i]) == "--rounds")
            rounds = std::max(1, QByteArray(argv[i + 1]).toInt());
    }

    test::FakeDialogs dialogs;
    test::FakeClipboard clipboard;
    NullStartupEnvironment startup;
    ThrottledEventPump pump;
    Form1 form({dialogs, clipboard, pump, startup, QCoreApplication::applicationDirPath()});
    form.Form_Load();
    form.show();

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
    // Starts timing a click: the gap watch and a wall clock, both from now.
    const auto startClock = [&] {
        longestGapNs = 0;
        turns = 0;
        turnTimer.start();
        sinceTurn.start();
        QElapsedTimer wall;
        wall.start();
        return wall;
    };

    test::FakeWindow engineOnly;
    QTemporaryDir dir;
    if (load) {
        if (path.isEmpty()) {
            path = dir.filePath(QStringLiteral("urls.txt"));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return 1;
            file.write(bench::generateUrls(count).join(QLatin1String("\r\n")).toUtf8());
        }
        dialogs.fileAnswers.enqueue(path);
        auto* button = form.findChild<QPushButton*>(QStringLiteral("PushButton13"));
        QElapsedTimer wall = startClock();
        button->click();
        const double clickSeconds = double(wall.nsecsElapsed()) / 1e9;
        // The last rows are shown after the click has returned.
        while (form.urlList().rowCount() < form.urlList().count())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double shownSeconds = double(wall.nsecsElapsed()) / 1e9;
        QCoreApplication::processEvents();
        turnTimer.stop();
        longestGapNs = std::max(longestGapNs, sinceTurn.nsecsElapsed());
        std::printf("PushButton13 \"%s\" of %d URLs: %.3f s, all shown after %.3f s, longest "
                    "event-loop gap %.1f ms\n",
                    qPrintable(button->text()), form.urlList().count(), clickSeconds, shownSeconds,
                    double(longestGapNs) / 1e6);
        std::printf("peak memory after loading: %.1f MB\n", bench::peakMemoryMB());
        const ItemTexts& loaded = form.urlList().texts();
        for (qsizetype i = 0; i < loaded.size(); ++i)
            engineOnly.urls.append(loaded.at(i));
    } else {
        if (path.isEmpty()) {
            engineOnly.urls.append(bench::generateUrls(count));
        } else {
            test::FakeDialogs noBoxes;
            LoadFileToList(engineOnly.urls, path, noBoxes, engineOnly.pump);
        }
        const ItemTexts& texts = engineOnly.urls.texts();
        for (qsizetype i = 0; i < texts.size(); ++i)
            form.urlList().append(texts.at(i));
        form.urlList().publishPending();
    }
    QCoreApplication::processEvents();
    const ItemTexts& texts = engineOnly.urls.texts();

    auto* start = form.findChild<QPushButton*>(QStringLiteral("PushButton2"));
    dialogs.onMessage = [&](const QString& text) {
        if (text == QLatin1String("Done."))
            turnTimer.stop();
    };

    std::vector<double> engineTimes, windowTimes, ratios, gaps;
    for (int round = 0; round < rounds; ++round) {
        engineOnly.results.clear();
        engineOnly.progress.values.clear();
        const double engineSeconds = bench::seconds([&] { PushButton2_Click(engineOnly.context); });

        form.resultList().clear();
        QCoreApplication::processEvents();
        // Clicked from outside any event dispatch, as a user's click would be
        // delivered: the run's own yields are then the only event-loop turns.
        QElapsedTimer wall = startClock();
        start->click();
        const double windowSeconds = double(wall.nsecsElapsed()) / 1e9;
        engineTimes.push_back(engineSeconds);
        windowTimes.push_back(windowSeconds);
        ratios.push_back(windowSeconds / engineSeconds);
        gaps.push_back(double(longestGapNs) / 1e6);
        std::printf("round %d: engine-only %.3f s, window %.3f s (%.2fx), %d turns, longest gap "
                    "%.1f ms\n",
                    round + 1, engineSeconds, windowSeconds, ratios.back(), turns, gaps.back());
    }

    std::printf("URLs:                      %d\n", form.urlList().count());
    std::printf("distinct results:          %d\n", form.resultList().count());
    std::printf("engine-only run:           %.3f s (median)\n", median(engineTimes));
    std::printf("run in the window:         %.3f s  (%.2fx engine-only, median of %d)\n",
                median(windowTimes), median(ratios), rounds);
    std::printf("longest event-loop gap:    %.1f ms (largest of all rounds)\n",
                *std::max_element(gaps.begin(), gaps.end()));
    if (outputs) {
        ItemList& results = form.resultList();
        results.clear();
        for (qsizetype i = 0; i < texts.size(); ++i)
            results.append(texts.at(i));
        results.publishPending();
        results.setAllChecked(true);
        QCoreApplication::processEvents();
        dialogs.fileAnswers.enqueue(dir.filePath(QStringLiteral("results.txt")));
        dialogs.fileAnswers.enqueue(dir.filePath(QStringLiteral("results.csv")));
        for (const char* name : {"PushButton6", "PushButton12", "PushButton1"}) {
            auto* button = form.findChild<QPushButton*>(QString::fromLatin1(name));
            QElapsedTimer wall = startClock();
            button->click();
            turnTimer.stop();
            longestGapNs = std::max(longestGapNs, sinceTurn.nsecsElapsed());
            std::printf("%s \"%s\" on %d results: %.3f s, longest event-loop gap %.1f ms\n", name,
                        qPrintable(button->text()), results.count(),
                        double(wall.nsecsElapsed()) / 1e9, double(longestGapNs) / 1e6);
        }
    }
    std::printf("peak memory:               %.1f MB\n", bench::peakMemoryMB());
    return 0;
}

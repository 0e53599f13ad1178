// Loading a million-line URL file into a list shown in a window, and the two
// filters over a million items, next to a plain C++ read-and-split of the
// same file. Prints times, the longest stretch the event loop was blocked,
// and peak memory. "--file PATH" loads a given URL file (for example a list of
// real URLs) instead of the generated one.

#include "BenchSupport.h"
#include "EventPump.h"
#include "Fakes.h"
#include "FileToList.h"
#include "ItemList.h"
#include "ItemListView.h"
#include "ListFilters.h"
#include "UrlGenerator.h"
#include "UrlInputCommands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <fstream>
#include <string>
#include <vector>

using namespace hostrake;

namespace {

// Lets events run at most every 15 ms, however often a command yields.
class ThrottledPump : public EventPump {
public:
    void yield() override
    {
        ++m_yields;
        if (m_sincePump.isValid() && m_sincePump.elapsed() < 15)
            return;
        QCoreApplication::processEvents();
        m_sincePump.start();
    }
    int yields() const { return m_yields; }

private:
    QElapsedTimer m_sincePump;
    int m_yields = 0;
};

// A timer that should fire every millisecond; the longest gap between two
// firings is the longest time the event loop was kept from running.
class GapMonitor : public QObject {
public:
    GapMonitor()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_maxGapMs = qMax(m_maxGapMs, double(m_clock.nsecsElapsed()) / 1e6);
            m_clock.start();
        });
        m_timer.start(1);
    }
    void reset()
    {
        m_maxGapMs = 0;
        m_clock.start();
    }
    double maxGapMs() const { return m_maxGapMs; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_maxGapMs = 0;
};

struct Phase {
    double seconds = 0;
    double maxGapMs = 0;
};

// Runs work from inside the event loop, as a button click would, and keeps
// the loop going a little longer so the view's relayout and repaint count.
template <class F> Phase runFromEventLoop(GapMonitor& monitor, F&& work)
{
    Phase phase;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        monitor.reset();
        phase.seconds = bench::seconds(work);
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
    });
    loop.exec();
    phase.maxGapMs = monitor.maxGapMs();
    return phase;
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// URLs of 40 to 76 characters (58 on average), CR LF line ends.
qint64 writeUrlFile(const QString& path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    const QString filler =
        QStringLiteral("?ref=newsletter-2024-spring-campaign-links-0123456789abcdef");
    const int chunk = 100000;
    for (int done = 0; done < count; done += chunk) {
        const QStringList urls = bench::generateUrls(qMin(chunk, count - done), 0.15, 777 + done);
        QByteArray bytes;
        for (int k = 0; k < urls.size(); ++k) {
            const int target = 40 + int((qint64(done + k) * 7919) % 37);
            QString line = urls.at(k);
            if (line.size() < target)
                line += QStringView(filler).left(target - line.size());
            bytes += line.toUtf8() + "\r\n";
        }
        file.write(bytes);
    }
    return file.size();
}

// The plain C++ reference: read the whole file, cut at CR and LF, keep the
// non-empty pieces.
size_t readAndSplit(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(0, std::ios::end);
    std::string content(size_t(in.tellg()), '\0');
    in.seekg(0);
    in.read(content.data(), std::streamsize(content.size()));
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i <= content.size(); ++i) {
        if (i == content.size() || content[i] == '\r' || content[i] == '\n') {
            if (i > start)
                lines.emplace_back(content, start, i - start);
            start = i + 1;
        }
    }
    return lines.size();
}

// Starts a new peak-memory measurement from the current resident size.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int count = bench::countArgument(argc, argv, 1000000);

    QString path;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--file")
            path = QFile::decodeName(argv[i + 1]);
    }
    QTemporaryDir dir;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("urls.txt"));
        writeUrlFile(path, count);
    }
    const double fileMB = double(QFileInfo(path).size()) / (1024.0 * 1024.0);

    size_t baselineLines = 0;
    double baseline = 1e9;
    for (int run = 0; run < 2; ++run) {
        baseline = qMin(baseline, bench::seconds([&] {
                            baselineLines = readAndSplit(QFile::encodeName(path).toStdString());
                        }));
    }

    // The loader alone: no view, no event processing.
    // Its memory is the list's own: the peak while loading and what stays.
    double bareLoad = 0;
    double listPeakMB = 0;
    double listKeptMB = 0;
    {
        ItemList bare;
        test::FakeDialogs noBoxes;
        test::FakePump noEvents;
        malloc_trim(0);
        const double before = bench::currentMemoryMB();
        resetPeakMemory();
        bareLoad = bench::seconds([&] { LoadFileToList(bare, path, noBoxes, noEvents); });
        listPeakMB = bench::peakMemoryMB() - before;
        malloc_trim(0);
        listKeptMB = bench::currentMemoryMB() - before;
    }
    malloc_trim(0);

    // The window: the URL list shown in the main window's list view.
    ItemList list;
    list.setHeaderText(QStringLiteral("URL(s)"));
    ItemListView view;
    view.setModel(&list);
    view.resize(800, 600);
    view.show();
    GapMonitor monitor;
    ThrottledPump pump;
    test::FakeDialogs dialogs;
    test::FakePointer pointer;
    settle(100);

    const double memoryBefore = bench::currentMemoryMB();
    resetPeakMemory();
    const Phase load = runFromEventLoop(monitor, [&] {
        LoadFileToList(list, path, dialogs, pump);
        list.publishPending();
    });
    const double memoryPeak = bench::peakMemoryMB();
    const int loaded = list.count();
    const int shown = list.rowCount();

    // Each filter starts from the whole loaded list.
    const ItemTexts all = list.texts();
    ItemList results;
    test::FakeProgress progress;
    test::FakeClipboard clipboard;
    CommonDialog commonDialog(dialogs);
    const CommandContext context{list,    results, dialogs,  commonDialog,
                                 pointer, pump,    progress, clipboard};
    UrlInputCommands commands(context);
    struct Filter {
        const char* name;
        void (UrlInputCommands::*handler)();
        const char* text;
    };
    const Filter filters[] = {
        {"Remove Entries Containing X     \"WWW.\"", &UrlInputCommands::PushButton17_Click, "WWW."},
        {"Remove Entries Not Containing X \".Org\"", &UrlInputCommands::PushButton3_Click, ".Org"},
        {"Remove Entries Containing X     \"zz-none\"", &UrlInputCommands::PushButton17_Click,
         "zz-none"},
    };

    std::printf("file:                      %.1f MB\n", fileMB);
    std::printf("plain C++ read and split:  %.3f s  (%zu lines into std::vector<std::string>)\n",
                baseline, baselineLines);
    std::printf("load, no view:             %.3f s  (%.2fx plain C++)\n", bareLoad,
                bareLoad / baseline);
    std::printf("load into the shown list:  %.3f s  (%.2fx plain C++)  %d items, %d rows shown, "
                "%d yields\n",
                load.seconds, load.seconds / baseline, loaded, shown, pump.yields());
    std::printf("  longest event-loop gap:  %.0f ms\n", load.maxGapMs);
    std::printf("  memory:                  %.1f MB before, peak %.1f MB: list and view %.1f MB "
                "= %.2fx the file\n",
                memoryBefore, memoryPeak, memoryPeak - memoryBefore,
                (memoryPeak - memoryBefore) / fileMB);
    std::printf("  list alone:              peak %.1f MB while loading, %.1f MB kept\n", listPeakMB,
                listKeptMB);
    std::printf("list memory / file size: %.2f\n", listKeptMB / fileMB);

    for (const Filter& f : filters) {
        list.clear();
        for (qsizetype i = 0; i < all.size(); ++i)
            list.append(all.at(i));
        settle(100);
        dialogs.inputAnswers.enqueue(QString::fromUtf8(f.text));
        const int before = list.count();
        const Phase phase = runFromEventLoop(monitor, [&] { (commands.*f.handler)(); });
        std::printf("%s: %.3f s  removed %d of %d, longest event-loop gap %.0f ms\n", f.name,
                    phase.seconds, before - list.count(), before, phase.maxGapMs);
    }
    // The same filters on a list no view shows: the scan and the removal alone.
    for (const Filter& f : filters) {
        ItemList bare;
        for (qsizetype i = 0; i < all.size(); ++i)
            bare.append(all.at(i));
        bare.publishPending();
        const QString text = QString::fromUtf8(f.text);
        const bool containing = f.handler == &UrlInputCommands::PushButton17_Click;
        const double s = bench::seconds([&] {
            if (containing)
                RemoveItemsContaining(bare, text);
            else
                RemoveItemsNotContaining(bare, text);
        });
        std::printf("%s, list alone: %.3f s\n", f.name, s);
    }
    std::printf("failure reports:           %d\n", int(dialogs.errorReports().size()));
    return 0;
}

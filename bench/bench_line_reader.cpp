// The line reader, and the window's loader (the reader into a list), on one
// line of N kilobytes against N kilobytes of ordinary lines (--count N,
// default 100 MB), interleaved over several rounds; prints the median ratios,
// which stay near 1 when the cost is linear in the input whatever the line
// lengths, and the most memory the loader added for each input. With
// --corpus FILE also times a real URL list, and it is the ordinary lines.
#include "BenchSupport.h"
#include "EventPump.h"
#include "FileToList.h"
#include "ItemList.h"
#include "LineBlockReader.h"

#include <QBuffer>
#include <QCoreApplication>

#include <algorithm>
#include <vector>

using namespace hostrake;

namespace {

qint64 readLines(QIODevice& device)
{
    // As the window's loader reads: runs of ASCII lines stay bytes.
    LineBlockReader reader(device);
    QList<QStringView> lines;
    QList<QByteArrayView> asciiLines;
    qint64 units = 0;
    while (reader.next(lines, asciiLines)) {
        for (QStringView line : std::as_const(lines))
            units += line.size();
        for (QByteArrayView line : std::as_const(asciiLines))
            units += line.size();
    }
    return units;
}

class NoPump : public EventPump {
public:
    void yield() override {}
};

double timeBuffer(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return bench::seconds([&] { readLines(buffer); });
}

// The loader's time and the most memory it held past what was in use before,
// in megabytes (the peak is reset first where the system allows).
std::pair<double, double> timeLoader(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
    clearRefs.close();
    const double before = bench::currentMemoryMB();
    ItemList list;
    NoPump pump;
    const double s = bench::seconds([&] { AppendDeviceLines(list, buffer, pump); });
    return {s, bench::peakMemoryMB() - before};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the list posts its publishing
    const qsizetype size = qsizetype(bench::countArgument(argc, argv, 100 * 1024)) * 1024;
    const QByteArray oneLine = "http://www." + QByteArray(size - 12, 'a') + '\n';
    QByteArray ordinary;
    QString corpus;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--corpus")
            corpus = QString::fromLocal8Bit(argv[i + 1]);
    }
    QFile corpusFile(corpus);
    if (!corpus.isEmpty() && corpusFile.open(QIODevice::ReadOnly)) {
        ordinary = corpusFile.read(size);
        ordinary.truncate(ordinary.lastIndexOf('\n') + 1);
    } else {
        ordinary.reserve(size);
        for (int i = 0; ordinary.size() < size; ++i)
            ordinary += "http://www.host" + QByteArray::number(i) + ".example.org/some/path\n";
        ordinary.truncate(size);
    }

    std::vector<double> ratios, loaderRatios;
    double oneLinePeak = 0, ordinaryPeak = 0;
    for (int round = 0; round < 5; ++round) {
        const double ordinarySeconds = timeBuffer(ordinary);
        const double oneLineSeconds = timeBuffer(oneLine);
        const auto [ordinaryLoad, ordinaryMB] = timeLoader(ordinary);
        const auto [oneLineLoad, oneLineMB] = timeLoader(oneLine);
        ratios.push_back(oneLineSeconds / ordinarySeconds);
        loaderRatios.push_back(oneLineLoad / ordinaryLoad);
        ordinaryPeak = std::max(ordinaryPeak, ordinaryMB);
        oneLinePeak = std::max(oneLinePeak, oneLineMB);
        std::printf("round %d: reader %.3f s ordinary, %.3f s one line; loader %.3f s, %.3f s\n",
                    round, ordinarySeconds, oneLineSeconds, ordinaryLoad, oneLineLoad);
    }
    std::printf("%lld KB in one line / in ordinary lines: reader median %.2fx, loader median "
                "%.2fx\n",
                qlonglong(size / 1024), median(ratios), median(loaderRatios));
    std::printf("loader memory: one line %.0f MB (%.2fx the line), ordinary lines %.0f MB "
                "(peak of the process %.0f MB)\n",
                oneLinePeak, oneLinePeak * 1024 * 1024 / double(size), ordinaryPeak,
                bench::peakMemoryMB());

    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) != "--corpus")
            continue;
        QFile file(QString::fromLocal8Bit(argv[i + 1]));
        if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            std::printf("%s: %.3f s\n", argv[i + 1], bench::seconds([&] { readLines(file); }));
    }
    return 0;
}

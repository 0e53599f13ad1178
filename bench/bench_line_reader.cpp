// The line reader on one line of N kilobytes against N kilobytes of ordinary
// lines (--count N, default 100 MB), interleaved over several rounds; prints
// the median ratio, which stays near 1 when the cost is linear in the input
// whatever the line lengths. With --corpus FILE also times a real URL list.
#include "BenchSupport.h"
#include "LineBlockReader.h"

#include <QBuffer>

#include <algorithm>
#include <vector>

using namespace hostrake;

namespace {

qint64 readLines(QIODevice& device)
{
    LineBlockReader reader(device);
    QList<QStringView> lines;
    qint64 units = 0;
    while (reader.next(lines)) {
        for (QStringView line : std::as_const(lines))
            units += line.size();
    }
    return units;
}

double timeBuffer(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return bench::seconds([&] { readLines(buffer); });
}

} // namespace

int main(int argc, char** argv)
{
    const qsizetype size = qsizetype(bench::countArgument(argc, argv, 100 * 1024)) * 1024;
    const QByteArray oneLine = "http://www." + QByteArray(size - 12, 'a') + '\n';
    QByteArray ordinary;
    ordinary.reserve(size);
    for (int i = 0; ordinary.size() < size; ++i)
        ordinary += "http://www.host" + QByteArray::number(i) + ".example.org/some/path\n";
    ordinary.truncate(size);

    std::vector<double> ratios;
    for (int round = 0; round < 5; ++round) {
        const double ordinarySeconds = timeBuffer(ordinary);
        const double oneLineSeconds = timeBuffer(oneLine);
        ratios.push_back(oneLineSeconds / ordinarySeconds);
        std::printf("round %d: ordinary lines %.3f s, one line %.3f s\n", round, ordinarySeconds,
                    oneLineSeconds);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("%lld KB in one line / in ordinary lines: median %.2fx (peak memory %.0f MB)\n",
                qlonglong(size / 1024), ratios[ratios.size() / 2], bench::peakMemoryMB());

    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) != "--corpus")
            continue;
        QFile file(QString::fromLocal8Bit(argv[i + 1]));
        if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            std::printf("%s: %.3f s\n", argv[i + 1], bench::seconds([&] { readLines(file); }));
    }
    return 0;
}

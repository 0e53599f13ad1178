// Extraction engine throughput on a realistic million-URL mix, next to a
// plain C++ baseline measured in the same process on the same input.

#include "BenchSupport.h"
#include "Domain.h"
#include "ExtractionRun.h"
#include "Fakes.h"
#include "UrlGenerator.h"
#include "UrlReducer.h"

#include <QCoreApplication>

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

using namespace hostrake;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = bench::countArgument(argc, argv, 1000000);
    const QStringList urls = bench::generateUrls(count);

    // Baseline: find "//" and the next "/", keep each distinct host once.
    std::vector<std::string> lines;
    lines.reserve(size_t(urls.size()));
    for (const QString& u : urls)
        lines.push_back(u.toStdString());
    size_t baselineDistinct = 0;
    const double baseline = bench::seconds([&] {
        std::unordered_set<std::string_view> hosts;
        for (const std::string& line : lines) {
            const std::string_view v(line);
            const size_t start = v.find("//");
            const size_t from = start == std::string_view::npos ? 0 : start + 2;
            const size_t end = v.find('/', from);
            hosts.insert(v.substr(from, end == std::string_view::npos ? v.npos : end - from));
        }
        baselineDistinct = hosts.size();
    });

    // The reduction alone, one URL after the other.
    size_t checksum = 0;
    const double reductionOnly = bench::seconds([&] {
        UrlReducer reducer;
        QString result;
        for (const QString& u : urls) {
            reducer.reduce(u, result);
            checksum += size_t(result.size());
        }
    });

    // The whole run: reduction, de-duplication, appends to the result list.
    test::FakeWindow w;
    w.urls.append(urls);
    const double wholeRun = bench::seconds([&] { PushButton2_Click(w.context); });

    const double mb = bench::peakMemoryMB();
    std::printf("URLs:                      %d\n", count);
    std::printf("distinct results:          %d (baseline hosts: %zu)\n", w.results.count(),
                baselineDistinct);
    std::printf("failure reports:           %d\n", int(w.dialogs.errorReports().size()));
    std::printf("baseline:                  %.3f s  %.0f URLs/s\n", baseline, count / baseline);
    std::printf("reduction only:            %.3f s  %.0f URLs/s  (%.2fx baseline)\n", reductionOnly,
                count / reductionOnly, reductionOnly / baseline);
    std::printf("whole run:                 %.3f s  %.0f URLs/s  (%.2fx baseline)\n", wholeRun,
                count / wholeRun, wholeRun / baseline);
    std::printf("peak memory:               %.1f MB\n", mb);
    std::printf("(checksum %zu)\n", checksum);
    return 0;
}

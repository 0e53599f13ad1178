// Getting a million results out: both save formats and the clipboard copy.
// Each save is measured next to a plain C++ baseline in the same process: one
// buffered std::ofstream write of the same bytes into the same folder, and
// the same followed by fsync(), which a save also does before it puts the new
// file in place of the old one. File writes on a shared machine are noisy, so
// each is run several times, alternating with its baselines; the first round
// (cold page cache) and the median are printed.

#include "BenchSupport.h"
#include "Fakes.h"
#include "ResultBytes.h"
#include "ResultsOutputCommands.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace hostrake;

namespace {

constexpr int Rounds = 5;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ofstreamWrite(const QString& path, const QByteArray& bytes, bool sync)
{
    return bench::seconds([&] {
        const std::string name = path.toStdString();
        {
            std::ofstream out(name, std::ios::binary | std::ios::trunc);
            out.write(bytes.constData(), std::streamsize(bytes.size()));
        }
        if (sync) {
            const int fd = ::open(name.c_str(), O_WRONLY);
            ::fsync(fd);
            ::close(fd);
        }
    });
}

struct Figures {
    std::vector<double> save;
    std::vector<double> plain;
    std::vector<double> synced;
    bool sameBytes = true;
};

// Runs a save command and the two baselines in turn, each into a new file.
template <class Command>
Figures measure(test::FakeWindow& w, const QTemporaryDir& dir, const QByteArray& bytes,
                Command&& command)
{
    Figures f;
    const QString saved = dir.filePath(QStringLiteral("saved"));
    const QString plain = dir.filePath(QStringLiteral("plain"));
    for (int round = 0; round < Rounds; ++round) {
        auto runSave = [&] {
            w.dialogs.fileAnswers.enqueue(saved);
            f.save.push_back(bench::seconds(command));
        };
        auto runBaselines = [&] {
            f.plain.push_back(ofstreamWrite(plain, bytes, false));
            QFile::remove(plain);
            f.synced.push_back(ofstreamWrite(plain, bytes, true));
            QFile::remove(plain);
        };
        if (round % 2 == 0) {
            runSave();
            runBaselines();
        } else {
            runBaselines();
            runSave();
        }
        QFile saveFile(saved);
        f.sameBytes =
            f.sameBytes && saveFile.open(QIODevice::ReadOnly) && saveFile.readAll() == bytes;
        QFile::remove(saved);
    }
    return f;
}

void print(const char* name, const Figures& f, const QByteArray& bytes)
{
    std::printf("%s  %.1f MB\n", name, bytes.size() / 1e6);
    std::printf("  save:                    %.3f s  first %.3f s\n", median(f.save), f.save[0]);
    std::printf("  ofstream:                %.3f s  first %.3f s  (save/ofstream %.2fx, first "
                "%.2fx)\n",
                median(f.plain), f.plain[0], median(f.save) / median(f.plain),
                f.save[0] / f.plain[0]);
    std::printf("  ofstream + fsync:        %.3f s  first %.3f s  (save/that %.2fx)\n",
                median(f.synced), f.synced[0], median(f.save) / median(f.synced));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = bench::countArgument(argc, argv, 1000000);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    // Distinct domains of realistic length.
    static const char* const tlds[] = {"com", "org", "net", "co.uk", "de", "io", "info"};
    QStringList results;
    results.reserve(count);
    for (int i = 0; i < count; ++i)
        results.append(QStringLiteral("site%1.").arg(i) + QLatin1String(tlds[i % 7]));

    test::FakeWindow w;
    w.results.append(results);
    ResultsOutputCommands commands(w.context);
    const double listMB = bench::peakMemoryMB();

    const QByteArray textBytes = TextFileBytes(results);
    const QByteArray commaBytes = CommaDelimitedBytes(results);
    const Figures text = measure(w, dir, textBytes, [&] { commands.PushButton6_Click(); });
    const Figures comma = measure(w, dir, commaBytes, [&] { commands.PushButton12_Click(); });

    w.results.setAllChecked(true);
    std::vector<double> copies;
    copies.reserve(Rounds);
    for (int round = 0; round < Rounds; ++round)
        copies.push_back(bench::seconds([&] { commands.PushButton1_Click(); }));

    std::printf("results:                   %d\n", count);
    std::printf("failure reports:           %d\n", int(w.dialogs.errorReports().size()));
    std::printf("files as expected:         %s\n",
                text.sameBytes && comma.sameBytes ? "yes" : "NO");
    std::printf("times: median of %d rounds, and the first round\n", Rounds);
    print("text file", text, textBytes);
    print("comma-delimited", comma, commaBytes);
    std::printf("copy (all ticked):         %.3f s  %.1f M characters\n", median(copies),
                w.clipboard.content.size() / 1e6);
    std::printf("peak memory:               %.1f MB (%.1f MB with the list filled)\n",
                bench::peakMemoryMB(), listMB);
    return 0;
}

// --merge against one run over the whole list: the texts are counted in
// consecutive pieces, each piece's results written as --count or --json
// lines, and merging those outputs must give the same results, in the same
// order, with the same counts as counting the whole list at once. Input that
// is not such an output must be refused or merged without a crash.
#include "CountMerge.h"
#include "DistinctResults.h"
#include "ResultBytes.h"
#include "ResultWriter.h"

#include <QString>
#include <QStringList>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace hostrake;

namespace {

// One in-memory file reused for every output.
struct MemoryFile {
    int fd = memfd_create("merge", 0);
    QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);

    void set(QByteArrayView bytes)
    {
        if (ftruncate(fd, 0) != 0 ||
            pwrite(fd, bytes.data(), size_t(bytes.size()), 0) != ssize_t(bytes.size()))
            std::abort();
    }
};

struct Entry {
    QString text;
    qint64 count;
};

std::vector<Entry> entries(const DistinctResults& results)
{
    std::vector<Entry> out;
    results.forEach([&](const DistinctResults::Result& r) { out.push_back({r.text(), r.count}); });
    return out;
}

} // namespace

// Input: a mode byte, then (modes 0 and 1) texts separated by 0xFF with
// pieces ended by 0xFE, every other byte pair one code unit; (mode 2) the
// bytes of an output to merge.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MemoryFile file;
    if (size < 1)
        return 0;
    const int mode = data[0] % 3;
    ++data;
    --size;
    if (mode == 2) {
        file.set(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
        DistinctResults into(true, 6);
        QStringList names;
        QString error;
        CountMerge(into, names).read(file.path, error);
        return 0;
    }
    const bool json = mode == 1;
    DistinctResults whole(false, 6);
    DistinctResults merged(true, 6);
    QStringList names;
    CountMerge merge(merged, names);
    auto piece = std::make_unique<DistinctResults>(true, 6);
    qint64 line = 1;
    QString text;
    auto endText = [&] {
        whole.add(text);
        piece->add(text, 0, line++);
        text.clear();
    };
    auto endPiece = [&] {
        ResultBytes out;
        piece->forEach([&](const DistinctResults::Result& r) {
            if (json) {
                out.appendRaw("{\"result\":");
                ResultWriter::appendJsonString(r.key, out);
                out.appendRaw(QByteArray(
                    ",\"count\":" + QByteArray::number(r.count) +
                    ",\"file\":\"p\",\"line\":" + QByteArray::number(r.firstLine) + "}\n"));
            } else {
                r.appendTo(out, "\t");
                out.appendRaw(QByteArray(QByteArray::number(r.count) + '\n'));
            }
        });
        file.set(out.bytes());
        QString error;
        if (!merge.read(file.path, error))
            std::abort();
        piece = std::make_unique<DistinctResults>(true, 6);
        line = 1;
    };
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF) {
            endText();
        } else if (data[i] == 0xFE) {
            endText();
            endPiece();
        } else {
            char16_t u = char16_t(data[i] | (i + 1 < size ? data[i + 1] << 8 : 0));
            ++i;
            // Results hold no line end, and the outputs carry no lone
            // surrogate (each is written as U+FFFD or '?'). CR stands for
            // U+FEFF, which the separator bytes would otherwise keep out.
            if (u == u'\r')
                u = u'\uFEFF';
            else if (u == u'\n' || QChar::isSurrogate(u))
                u = u'.';
            text += QChar(u);
        }
    }
    endText();
    endPiece();
    const std::vector<Entry> want = entries(whole);
    const std::vector<Entry> got = entries(merged);
    if (want.size() != got.size())
        std::abort();
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i].text != got[i].text || want[i].count != got[i].count)
            std::abort();
    }
    return 0;
}

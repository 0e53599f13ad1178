// The line reader, at random block sizes and with reads that return fewer
// bytes than asked, against decoding the whole input at once and cutting it
// at CR and LF: the same lines with the same line numbers, also when runs of
// ASCII lines are handed out as bytes, and the batch's reader (ByteInput)
// on the same bytes, line by line and with its runs taken whole, also when
// it cuts lines past ASCII to their site root.
#include "ByteInputLines.h"
#include "FileEncoding.h"
#include "LineBlockReader.h"
#include "ReductionSteps.h"
#include "UrlReducer.h"

#include <QIODevice>

#include <cstdint>
#include <cstdlib>

using namespace hostrake;

namespace {

// Hands out its bytes in reads of the sizes given by a pattern, never more
// than asked.
class ShortReadDevice : public QIODevice {
public:
    ShortReadDevice(QByteArrayView bytes, QByteArrayView pattern)
        : m_bytes(bytes)
        , m_pattern(pattern)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 n =
            m_pattern.isEmpty() ? maxSize : 1 + uchar(m_pattern[m_step++ % m_pattern.size()]);
        n = qMin(qMin(n, maxSize), qint64(m_bytes.size() - m_at));
        memcpy(data, m_bytes.data() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArrayView m_bytes;
    QByteArrayView m_pattern;
    qsizetype m_at = 0;
    qsizetype m_step = 0;
};

} // namespace

// Input: block size byte, pattern length byte, pattern, then the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const qint64 blockSize = 1 + data[0] % 64;
    const size_t patternSize = qMin<size_t>(data[1] % 8, size - 2);
    const QByteArrayView pattern(reinterpret_cast<const char*>(data) + 2, qsizetype(patternSize));
    const QByteArrayView file(reinterpret_cast<const char*>(data) + 2 + patternSize,
                              qsizetype(size - 2 - patternSize));

    FileEncoding whole;
    const qsizetype mark = whole.start(file, true);
    const QString text = whole.decode(file.sliced(mark), true);
    QList<QString> expected;
    QList<qint64> expectedNumbers;
    qint64 number = 1;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\r' && text[i] != u'\n')
            continue;
        if (i > start) {
            expected.append(text.mid(start, i - start));
            expectedNumbers.append(number);
        }
        if (i < text.size() && !(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n'))
            ++number;
        start = i + 1;
    }

    ShortReadDevice device(file, pattern);
    LineBlockReader reader(device, blockSize);
    QList<QStringView> lines;
    QList<qint64> numbers;
    qsizetype at = 0;
    while (reader.next(lines, &numbers)) {
        for (qsizetype i = 0; i < lines.size(); ++i, ++at) {
            if (at >= expected.size() || lines[i] != expected[at] ||
                numbers[i] != expectedNumbers[at])
                std::abort();
        }
    }
    if (at != expected.size() || reader.encoding().kind() != whole.kind() ||
        reader.encoding().replaced() != whole.replaced())
        std::abort();

    // The same lines as the window's loader reads them, ASCII runs as bytes.
    ShortReadDevice again(file, pattern);
    LineBlockReader loader(again, blockSize);
    QList<QByteArrayView> asciiLines;
    at = 0;
    while (loader.next(lines, asciiLines)) {
        for (qsizetype i = 0; i < lines.size() + asciiLines.size(); ++i, ++at) {
            if (at >= expected.size() || (!lines.isEmpty() && !asciiLines.isEmpty()) ||
                (lines.isEmpty() ? QString::fromLatin1(asciiLines[i]) : lines[i]) != expected[at])
                std::abort();
        }
    }
    if (at != expected.size() || loader.encoding().kind() != whole.kind())
        std::abort();

    QStringList numbered;
    for (qsizetype i = 0; i < expected.size(); ++i)
        numbered.append(QString::number(expectedNumbers[i]) + u':' + expected[i]);
    for (const bool takeRuns : {false, true}) {
        ShortReadDevice batch(file, pattern);
        FileEncoding::Kind kind = FileEncoding::Undecided;
        if (test::ByteInputLines(batch, blockSize, takeRuns, &kind) != numbered ||
            kind != whole.kind())
            std::abort();

        // Cut at the site root, a line past ASCII must still hold its root
        // (and be a prefix of the line); ASCII lines come whole. The file's
        // encoding and its count of replaced sequences are those of the
        // whole lines.
        ShortReadDevice rooted(file, pattern);
        qint64 replaced = -1;
        const QStringList cut = test::ByteInputLines(rooted, blockSize, takeRuns, &kind,
                                                     &UrlReducer::asciiRootSize, &replaced);
        if (cut.size() != numbered.size() || kind != whole.kind() || replaced != whole.replaced())
            std::abort();
        for (qsizetype i = 0; i < cut.size(); ++i) {
            const QString& line = numbered[i];
            const qsizetype colon = line.indexOf(u':');
            const auto* units = reinterpret_cast<const char16_t*>(line.utf16()) + colon + 1;
            const qsizetype size = line.size() - colon - 1;
            const qsizetype slash = steps::firstSingleSlash(units, size);
            const qsizetype root = colon + 1 + (slash < 0 ? size : slash);
            const bool ascii = steps::asciiCase(units, size) >= 0;
            if (!line.startsWith(cut[i]) || cut[i].size() < root || (ascii && cut[i] != line))
                std::abort();
        }
    }
    return 0;
}

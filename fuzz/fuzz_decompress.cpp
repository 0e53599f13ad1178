// The decompressing reader on arbitrary bytes, behind each format's magic
// (so that every decoder sees them) or as they come: no crash, memory
// bounded however far the input expands (reading stops after 64 MiB, which
// also stops the background thread early), and the same outcome (and for a
// whole stream the same bytes) whether it decodes in the background or on
// the reading thread.
#include "DecompressingDevice.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace hostrake;

namespace {

constexpr qint64 MaxOutput = qint64(64) << 20;

struct Outcome {
    QByteArray head; // the first bytes decoded
    qint64 size = 0;
    bool failed = false;
};

Outcome ReadAll(QIODevice& device, qint64 readSize)
{
    Outcome outcome;
    QByteArray block(int(readSize), '\0');
    while (outcome.size < MaxOutput) {
        const qint64 got = device.read(block.data(), readSize);
        if (got < 0) {
            outcome.failed = true;
            if (device.errorString().isEmpty())
                std::abort();
            break;
        }
        if (got == 0)
            break;
        if (outcome.head.size() < 4096)
            outcome.head.append(block.constData(), qsizetype(qMin<qint64>(got, 4096)));
        outcome.size += got;
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const QByteArray magics[] = {QByteArray("\x1f\x8b\x08", 3),
                                        QByteArray("BZh9\x31\x41\x59\x26\x53\x59", 10),
                                        QByteArray("\xfd"
                                                   "7zXZ\0",
                                                   6),
                                        QByteArray("\x28\xb5\x2f\xfd", 4)};
    const uint8_t mode = data[0];
    QByteArray input;
    if (mode & 4)
        input = magics[mode & 3];
    input.append(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qint64 readSize = 1 + (mode >> 3) * 4099;

    QBuffer source(&input);
    source.open(QIODevice::ReadOnly);
    const std::unique_ptr<QIODevice> device = OpenDecompressing(source);
    if (!device) {
        // Not compressed: nothing was consumed.
        if (source.pos() != 0)
            std::abort();
        return 0;
    }
    const Outcome background = ReadAll(*device, readSize);
    if (background.size >= MaxOutput)
        return 0;

    QBuffer again(&input);
    again.open(QIODevice::ReadOnly);
    const Compression kind = DetectCompression(input, true);
    DecompressingDevice direct(again, kind, false);
    const Outcome onThisThread = ReadAll(direct, readSize);
    // How much of a corrupt stream comes out before the library notices may
    // depend on the room it is given (libbz2's run-length stage), so only
    // whole streams must give the same bytes.
    if (onThisThread.failed != background.failed ||
        (!background.failed &&
         (onThisThread.size != background.size || onThisThread.head != background.head))) {
        std::fprintf(stderr, "background: %lld bytes%s; on this thread: %lld bytes%s\n",
                     qlonglong(background.size), background.failed ? ", failed" : "",
                     qlonglong(onThisThread.size), onThisThread.failed ? ", failed" : "");
        std::abort();
    }
    return 0;
}

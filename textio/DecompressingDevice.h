#pragma once

#include "ReadyBytes.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace hostrake {

enum class Compression { None, Gzip, Bzip2, Xz, Zstd };

// The compressed format whose magic bytes begin head. While head is shorter
// than a magic it begins, the answer needs more bytes: then more is set
// (unless ended, when no more bytes come) and None is returned.
Compression DetectCompression(QByteArrayView head, bool ended, bool* more = nullptr);

// A decoder of one compressed format, fed and drained in steps. Several
// streams one after the other (as `cat a.gz b.gz` makes) are read as one,
// as zcat reads them.
class Decoder {
public:
    enum Status { Going, Done, Failed };
    struct Buffers {
        const uchar* in;
        size_t inLeft;
        uchar* out;
        size_t outLeft;
    };
    virtual ~Decoder() = default;
    // Decodes what it can of b's input into b's output, advancing both.
    // last: no input follows b's. Going: it wants more input or more room;
    // Done: the input ended at the end of a whole stream; Failed: the input
    // is corrupt or cut short, error says why.
    virtual Status step(Buffers& b, bool last, QString& error) = 0;

    static std::unique_ptr<Decoder> create(Compression kind);
};

// Reads the decompressed bytes of a compressed input. The compressed bytes
// are read from source in blocks; with background set a thread of its own
// decompresses a few blocks ahead of the reader, so decompressing overlaps
// with whatever the reader does with the text. Memory stays bounded whatever
// the input expands to.
//
// A corrupt or truncated stream, or a failed read of source, is a failed
// read (-1) once every byte decoded before it was read; errorString() then
// tells why.
//
// Input that arrives over time (a pipe) stays live: when source has no
// compressed bytes ready and the decoder has handed out all it can, the
// bytes decoded so far are handed out at once, and ReadyBytes() of this
// device tells 0 until source gives more, as it does for a plain pipe.
class DecompressingDevice : public QIODevice, public ReadySource {
public:
    static constexpr qsizetype BlockSize = qsizetype(1) << 20;

    // source stays the caller's and must outlive this device, which starts
    // open for reading.
    DecompressingDevice(QIODevice& source, Compression kind, bool background = true);
    ~DecompressingDevice() override;

    bool isSequential() const override { return true; }
    qint64 readyBytes() const override;
    bool waitReady(int msecs) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // Decodes into out until it is full or the input ended or failed, or
    // with stopAtWait, until source would wait while out holds bytes or the
    // wait has not been told yet (m_sourceWaits is then set); returns the
    // bytes decoded.
    qsizetype decode(char* out, qsizetype size, bool stopAtWait = false);
    // Reads source, from a pipe no further than the bytes ready.
    qint64 readSource(char* to, qint64 room);
    bool sourceWouldWait() const;
    void produce();

    QIODevice& m_source;
    std::unique_ptr<Decoder> m_decoder;
    std::vector<uchar> m_in;
    size_t m_inAt = 0;
    size_t m_inEnd = 0;
    bool m_sourceEnded = false;
    bool m_sequential = false;  // source may have to wait for its writer
    bool m_drained = true;      // the decoder gave all it could from its input
    bool m_sourceWaits = false; // decode() stopped because source would wait
    bool m_waitTold = false;    // the reader was told of that wait
    bool m_done = false;        // the decoder finished, well or not
    QString m_error;            // why it failed, when it did

    // The background decoding: full blocks queued in order, used ones kept
    // for reuse.
    struct Block {
        std::vector<char> bytes;
        qsizetype size = 0;
    };
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Block> m_ready;
    std::vector<Block> m_spare;
    qsizetype m_readAt = 0;  // in the first ready block
    bool m_finished = false; // the thread has queued its last block
    bool m_starved = false;  // all decoded is queued; the thread waits for source
    bool m_stop = false;
    std::thread m_thread;
};

// Looks at the first bytes of device without consuming them: when they begin
// a compressed stream, gives a device that reads it decompressed (in the
// background); otherwise null, and device is read as it is.
std::unique_ptr<QIODevice> OpenDecompressing(QIODevice& device);

} // namespace hostrake

#include "DecompressingDevice.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <QFileDevice>

#include <chrono>
#include <cstring>

namespace hostrake {

namespace {

// The bytes each format's streams begin with. '?' in a bzip2 magic stands
// for its block size digit; the six bytes after it begin either a block or
// the end of an empty stream, which keeps text that starts "BZh" plain text.
struct Magic {
    Compression kind;
    QByteArrayView bytes;
};
const Magic Magics[] = {
    {Compression::Gzip, QByteArrayView("\x1f\x8b\x08", 3)},
    {Compression::Xz, QByteArrayView("\xfd"
                                     "7zXZ\0",
                                     6)},
    {Compression::Zstd, QByteArrayView("\x28\xb5\x2f\xfd", 4)},
    {Compression::Bzip2, QByteArrayView("BZh?\x31\x41\x59\x26\x53\x59", 10)},
    {Compression::Bzip2, QByteArrayView("BZh?\x17\x72\x45\x38\x50\x90", 10)},
};

// A prefix of a magic that matches head as far as both go.
bool Agrees(const Magic& magic, QByteArrayView head)
{
    const qsizetype n = qMin(head.size(), magic.bytes.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char m = magic.bytes[i];
        const bool digit = magic.kind == Compression::Bzip2 && i == 3;
        if (digit ? head[i] < '1' || head[i] > '9' : head[i] != m)
            return false;
    }
    return true;
}

constexpr size_t InputBlock = size_t(1) << 18;
// Streams are read in blocks; the ready blocks ahead of the reader number
// at most this many.
constexpr size_t ReadyBlocks = 4;
// xz streams may ask for a dictionary up to 4 GiB; real ones use at most
// 64 MiB (xz -9), a hostile one is refused past this.
constexpr uint64_t XzMemoryLimit = uint64_t(1) << 30;

class GzipDecoder : public Decoder {
public:
    GzipDecoder()
    {
        // 16 + 15: gzip wrapping, the largest window.
        m_ok = inflateInit2(&m_z, 16 + MAX_WBITS) == Z_OK;
    }
    ~GzipDecoder() override { inflateEnd(&m_z); }

    Status step(Buffers& b, bool last, QString& error) override
    {
        if (!m_ok) {
            error = QStringLiteral("out of memory");
            return Failed;
        }
        for (;;) {
            if (m_memberEnded) {
                if (b.inLeft == 0)
                    return last ? Done : Going;
                inflateReset(&m_z);
                m_memberEnded = false;
            }
            m_z.next_in = const_cast<Bytef*>(b.in);
            m_z.avail_in = uInt(qMin<size_t>(b.inLeft, UINT_MAX));
            m_z.next_out = b.out;
            m_z.avail_out = uInt(qMin<size_t>(b.outLeft, UINT_MAX));
            const int r = inflate(&m_z, Z_NO_FLUSH);
            const size_t used = size_t(m_z.next_in - b.in);
            const size_t made = size_t(m_z.next_out - b.out);
            b.in += used;
            b.inLeft -= used;
            b.out += made;
            b.outLeft -= made;
            switch (r) {
            case Z_STREAM_END:
                m_memberEnded = true;
                continue;
            case Z_OK:
            case Z_BUF_ERROR:
                if (b.outLeft == 0 || (b.inLeft == 0 && !last))
                    return Going;
                if (used == 0 && made == 0) {
                    error = QStringLiteral("unexpected end of file");
                    return Failed;
                }
                continue;
            case Z_MEM_ERROR:
                error = QStringLiteral("out of memory");
                return Failed;
            default:
                error = m_z.msg ? QString::fromLatin1(m_z.msg)
                                : QStringLiteral("invalid compressed data");
                return Failed;
            }
        }
    }

private:
    z_stream m_z{};
    bool m_ok = false;
    bool m_memberEnded = false;
};

class XzDecoder : public Decoder {
public:
    // A file of several blocks (xz -T) is decoded on as many threads as
    // there are cores, as xz decodes it; one block decodes on one.
    XzDecoder()
    {
        lzma_mt options{};
        options.flags = LZMA_CONCATENATED;
        options.threads = qBound(1u, lzma_cputhreads(), 16u);
        options.memlimit_threading = XzMemoryLimit;
        options.memlimit_stop = XzMemoryLimit;
        m_init = lzma_stream_decoder_mt(&m_s, &options);
    }
    ~XzDecoder() override { lzma_end(&m_s); }

    Status step(Buffers& b, bool last, QString& error) override
    {
        lzma_ret r = m_init;
        while (r == LZMA_OK) {
            m_s.next_in = b.in;
            m_s.avail_in = b.inLeft;
            m_s.next_out = b.out;
            m_s.avail_out = b.outLeft;
            r = lzma_code(&m_s, last ? LZMA_FINISH : LZMA_RUN);
            const size_t used = b.inLeft - m_s.avail_in;
            const size_t made = b.outLeft - m_s.avail_out;
            b.in += used;
            b.inLeft -= used;
            b.out += made;
            b.outLeft -= made;
            if (r == LZMA_STREAM_END)
                return Done;
            if ((r == LZMA_OK || r == LZMA_BUF_ERROR) &&
                (b.outLeft == 0 || (b.inLeft == 0 && !last)))
                return Going;
        }
        error = reason(r);
        return Failed;
    }

private:
    // liblzma gives codes only; these are the xz tool's words for them.
    static QString reason(lzma_ret r)
    {
        switch (r) {
        case LZMA_BUF_ERROR:
            return QStringLiteral("Unexpected end of input");
        case LZMA_MEM_ERROR:
            return QStringLiteral("Cannot allocate memory");
        case LZMA_MEMLIMIT_ERROR:
            return QStringLiteral("Memory usage limit reached");
        case LZMA_FORMAT_ERROR:
            return QStringLiteral("File format not recognized");
        case LZMA_OPTIONS_ERROR:
            return QStringLiteral("Unsupported options");
        default:
            return QStringLiteral("Compressed data is corrupt");
        }
    }

    lzma_stream m_s = LZMA_STREAM_INIT;
    lzma_ret m_init = LZMA_PROG_ERROR;
};

class ZstdDecoder : public Decoder {
public:
    ZstdDecoder()
        : m_d(ZSTD_createDStream())
    {
    }
    ~ZstdDecoder() override { ZSTD_freeDStream(m_d); }

    Status step(Buffers& b, bool last, QString& error) override
    {
        if (!m_d) {
            error = QStringLiteral("out of memory");
            return Failed;
        }
        for (;;) {
            ZSTD_inBuffer in{b.in, b.inLeft, 0};
            ZSTD_outBuffer out{b.out, b.outLeft, 0};
            const size_t r = ZSTD_decompressStream(m_d, &out, &in);
            if (ZSTD_isError(r)) {
                error = QString::fromLatin1(ZSTD_getErrorName(r));
                return Failed;
            }
            b.in += in.pos;
            b.inLeft -= in.pos;
            b.out += out.pos;
            b.outLeft -= out.pos;
            // 0: a frame ended and all of it was handed out. A call with no
            // input and no room answers for the next frame, which may not come.
            if (in.pos > 0 || out.pos > 0)
                m_frameEnded = r == 0;
            if (b.outLeft == 0)
                return Going;
            if (b.inLeft == 0) {
                if (!last)
                    return Going;
                if (m_frameEnded)
                    return Done;
                if (in.pos == 0 && out.pos == 0) {
                    error = QStringLiteral("unexpected end of input");
                    return Failed;
                }
            }
        }
    }

private:
    ZSTD_DStream* m_d;
    bool m_frameEnded = false;
};

class Bzip2Decoder : public Decoder {
public:
    Bzip2Decoder() { m_ok = BZ2_bzDecompressInit(&m_s, 0, 0) == BZ_OK; }
    ~Bzip2Decoder() override
    {
        if (m_ok)
            BZ2_bzDecompressEnd(&m_s);
    }

    Status step(Buffers& b, bool last, QString& error) override
    {
        for (;;) {
            if (m_streamEnded) {
                if (b.inLeft == 0)
                    return last ? Done : Going;
                BZ2_bzDecompressEnd(&m_s);
                m_s = bz_stream{};
                m_ok = BZ2_bzDecompressInit(&m_s, 0, 0) == BZ_OK;
                m_streamEnded = false;
            }
            if (!m_ok) {
                error = QStringLiteral("out of memory");
                return Failed;
            }
            m_s.next_in = const_cast<char*>(reinterpret_cast<const char*>(b.in));
            m_s.avail_in = unsigned(qMin<size_t>(b.inLeft, UINT_MAX));
            m_s.next_out = reinterpret_cast<char*>(b.out);
            m_s.avail_out = unsigned(qMin<size_t>(b.outLeft, UINT_MAX));
            const int r = BZ2_bzDecompress(&m_s);
            const size_t used = size_t(m_s.next_in - reinterpret_cast<const char*>(b.in));
            const size_t made = size_t(m_s.next_out - reinterpret_cast<char*>(b.out));
            b.in += used;
            b.inLeft -= used;
            b.out += made;
            b.outLeft -= made;
            if (r == BZ_STREAM_END) {
                m_streamEnded = true;
                continue;
            }
            if (r != BZ_OK) {
                // libbz2 gives codes only; these are the bzip2 tool's words.
                error = r == BZ_MEM_ERROR ? QStringLiteral("out of memory")
                        : r == BZ_DATA_ERROR_MAGIC
                            ? QStringLiteral("bad magic number (not bzip2 data)")
                            : QStringLiteral("data integrity (CRC) error in data");
                return Failed;
            }
            if (b.outLeft == 0 || (b.inLeft == 0 && !last))
                return Going;
            if (used == 0 && made == 0) {
                error = QStringLiteral("compressed file ends unexpectedly");
                return Failed;
            }
        }
    }

private:
    bz_stream m_s{};
    bool m_ok = false;
    bool m_streamEnded = false;
};

} // namespace

Compression DetectCompression(QByteArrayView head, bool ended, bool* more)
{
    bool wantMore = false;
    if (more)
        *more = false;
    for (const Magic& magic : Magics) {
        if (!Agrees(magic, head))
            continue;
        if (head.size() >= magic.bytes.size())
            return magic.kind;
        wantMore = !ended;
    }
    if (more)
        *more = wantMore;
    return Compression::None;
}

std::unique_ptr<Decoder> Decoder::create(Compression kind)
{
    switch (kind) {
    case Compression::Gzip:
        return std::make_unique<GzipDecoder>();
    case Compression::Bzip2:
        return std::make_unique<Bzip2Decoder>();
    case Compression::Xz:
        return std::make_unique<XzDecoder>();
    case Compression::Zstd:
        return std::make_unique<ZstdDecoder>();
    case Compression::None:
        break;
    }
    return nullptr;
}

DecompressingDevice::DecompressingDevice(QIODevice& source, Compression kind, bool background)
    : m_source(source)
    , m_decoder(Decoder::create(kind))
    , m_in(InputBlock)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_sequential = source.isSequential();
    if (!m_decoder) {
        m_done = true;
        m_error = QStringLiteral("not a compressed format");
    }
    if (background)
        m_thread = std::thread([this] { produce(); });
}

DecompressingDevice::~DecompressingDevice()
{
    if (m_thread.joinable()) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
}

bool DecompressingDevice::sourceWouldWait() const
{
    return m_sequential && ReadyBytes(m_source) == 0;
}

qint64 DecompressingDevice::readSource(char* to, qint64 room)
{
    if (!m_sequential)
        return m_source.read(to, room);
    // QFile keeps reading a pipe until it has all it was asked for: only
    // the bytes ready are asked for, or one, which waits for the writer.
    qint64 ready = ReadyBytes(m_source);
    if (ready == 0) {
        // The wait is made in poll() rather than in read(), a while at a
        // time, so that the device can be closed while its writer is silent.
        const auto* file = qobject_cast<const QFileDevice*>(&m_source);
        while (file && file->handle() >= 0 && !WaitReady(m_source, 100)) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return 0;
        }
        ready = ReadyBytes(m_source);
    }
    return m_source.read(to, ready < 0 ? room : qBound<qint64>(1, ready, room));
}

qsizetype DecompressingDevice::decode(char* out, qsizetype size, bool stopAtWait)
{
    Decoder::Buffers b{m_in.data() + m_inAt, m_inEnd - m_inAt, reinterpret_cast<uchar*>(out),
                       size_t(size)};
    m_sourceWaits = false;
    while (!m_done && b.outLeft > 0) {
        // Input is read once the decoder has handed out all the input held
        // gives; a decoder stopped by a full output may still hold some.
        if (b.inLeft == 0 && !m_sourceEnded && m_drained) {
            if (stopAtWait && (b.outLeft < size_t(size) || !m_waitTold) && sourceWouldWait()) {
                m_sourceWaits = true;
                break;
            }
            const qint64 got =
                readSource(reinterpret_cast<char*>(m_in.data()), qint64(m_in.size()));
            if (m_waitTold) {
                m_waitTold = false;
                {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    m_starved = false;
                }
                m_changed.notify_all();
            }
            if (got < 0) {
                m_error = m_source.errorString();
                m_done = true;
                break;
            }
            m_sourceEnded = got == 0;
            b.in = m_in.data();
            b.inLeft = size_t(got);
        }
        const Decoder::Status status = m_decoder->step(b, m_sourceEnded, m_error);
        m_done = status != Decoder::Going;
        m_drained = b.outLeft > 0;
    }
    m_inAt = size_t(b.in - m_in.data());
    m_inEnd = m_inAt + b.inLeft;
    return size - qsizetype(b.outLeft);
}

// The background thread: decodes block after block until the input ends or
// fails, or the device goes away; never more than ReadyBlocks ahead.
void DecompressingDevice::produce()
{
    for (;;) {
        Block block;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || m_ready.size() < ReadyBlocks; });
            if (m_stop)
                return;
            if (!m_spare.empty()) {
                block = std::move(m_spare.back());
                m_spare.pop_back();
            }
        }
        block.bytes.resize(size_t(BlockSize));
        // A block is queued when full, and also when source would wait, with
        // what it holds by then: that is all the reader gets until more
        // input comes.
        block.size = decode(block.bytes.data(), BlockSize, true);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (block.size > 0)
                m_ready.push_back(std::move(block));
            else
                m_spare.push_back(std::move(block));
            m_finished = m_done;
            if (m_sourceWaits)
                m_starved = m_waitTold = true;
        }
        m_changed.notify_all();
        if (m_done)
            return;
    }
}

qint64 DecompressingDevice::readyBytes() const
{
    if (!m_thread.joinable())
        return -1;
    const std::lock_guard<std::mutex> lock(m_mutex);
    qint64 ready = -m_readAt;
    for (const Block& block : m_ready)
        ready += block.size;
    // Nothing ready: a read waits for source's writer only when the thread
    // does; otherwise for the decoder alone, as a file's read waits for the disk.
    if (ready == 0 && (!m_starved || m_finished))
        return -1;
    return ready;
}

bool DecompressingDevice::waitReady(int msecs)
{
    if (!m_thread.joinable())
        return false;
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(qMax(0, msecs)),
                              [this] { return !m_ready.empty() || m_finished || !m_starved; });
}

qint64 DecompressingDevice::readData(char* data, qint64 maxSize)
{
    if (maxSize <= 0)
        return 0;
    qint64 got = 0;
    if (!m_thread.joinable()) {
        got = decode(data, qsizetype(qMin<qint64>(maxSize, BlockSize)));
    } else {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_finished; });
        // Whatever is ready, without waiting for more.
        while (got < maxSize && !m_ready.empty()) {
            Block& first = m_ready.front();
            const qint64 n = qMin<qint64>(maxSize - got, first.size - m_readAt);
            std::memcpy(data + got, first.bytes.data() + m_readAt, size_t(n));
            got += n;
            m_readAt += qsizetype(n);
            if (m_readAt == first.size) {
                m_spare.push_back(std::move(first));
                m_ready.pop_front();
                m_readAt = 0;
                m_changed.notify_all();
            }
        }
    }
    if (got == 0 && !m_error.isEmpty()) {
        setErrorString(m_error);
        return -1;
    }
    return got;
}

std::unique_ptr<QIODevice> OpenDecompressing(QIODevice& device)
{
    // Byte by byte, and only while they may begin a magic: a pipe that
    // gives a short first line is never waited on for more.
    QByteArray head;
    bool more = true;
    bool ended = false;
    Compression kind = Compression::None;
    device.startTransaction();
    while (more) {
        char c = 0;
        ended = device.read(&c, 1) != 1;
        if (!ended)
            head.append(c);
        kind = DetectCompression(head, ended, &more);
    }
    device.rollbackTransaction();
    if (kind == Compression::None)
        return nullptr;
    return std::make_unique<DecompressingDevice>(device, kind);
}

} // namespace hostrake

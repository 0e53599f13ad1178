#include "ByteInput.h"

#include "RuntimeFailure.h"

#include <QIODevice>

#include <cstring>

namespace hostrake {

ByteInput::ByteInput(QIODevice& device, qint64 blockSize)
    : m_device(device)
    , m_blockSize(qMax<qint64>(blockSize, 1))
{
}

bool ByteInput::fill()
{
    if (m_ended)
        return false;
    if (m_atEnd) {
        m_ended = true;
        return false;
    }
    // Appends one block after the unfinished line; the encoding is decided
    // on the first block (at least three bytes, unless the file is shorter).
    m_clean = m_size; // an unfinished line has no line end
    do {
        m_buffer.resize(m_size + m_blockSize);
        const qint64 got = m_device.read(m_buffer.data() + m_size, m_blockSize);
        if (got < 0)
            throw RuntimeFailure(FailureNumber::DeviceIOError, QStringLiteral("Device I/O error"));
        m_size += got;
        m_atEnd = got == 0;
    } while (!m_started && m_size < 3 && !m_atEnd);
    qsizetype skip = 0;
    if (!m_started) {
        skip = m_encoding.start(QByteArrayView(m_buffer.constData(), m_size), m_atEnd);
        m_utf16 = skip > 0 && m_encoding.isUtf16();
        m_started = true;
    }
    if (m_utf16) {
        m_text +=
            m_encoding.decode(QByteArrayView(m_buffer.constData() + skip, m_size - skip), m_atEnd);
        m_size = 0;
    } else if (skip > 0) {
        keepFrom(skip);
        m_clean = 0;
    }
    m_nextCr = m_nextLf = nullptr;
    return true;
}

const char* ByteInput::terminator(const char* p, const char* end)
{
    // Each search runs once over the bytes up to its find, and never again
    // over a long unfinished line.
    const char* const from = std::max(p, m_buffer.constData() + m_clean);
    if (m_nextLf < p) {
        const void* lf = std::memchr(from, '\n', size_t(end - from));
        m_nextLf = lf ? static_cast<const char*>(lf) : end;
    }
    if (m_nextCr < p) {
        const void* cr = std::memchr(from, '\r', size_t(end - from));
        m_nextCr = cr ? static_cast<const char*>(cr) : end;
    }
    return std::min(m_nextLf, m_nextCr);
}

bool ByteInput::isAscii(QByteArrayView bytes)
{
    const char* p = bytes.data();
    qsizetype n = bytes.size();
    quint64 any = 0;
    for (; n >= 8; p += 8, n -= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        any |= w;
    }
    for (; n > 0; ++p, --n)
        any |= uchar(*p);
    return (any & 0x8080808080808080ull) == 0;
}

QStringView ByteInput::decodeLine(QByteArrayView bytes)
{
    // A whole line never ends inside a character: CR and LF are ASCII.
    m_decoded = m_utf8.decode(bytes);
    return m_decoded;
}

void ByteInput::keepFrom(qsizetype offset)
{
    if (offset > 0) {
        std::memmove(m_buffer.data(), m_buffer.constData() + offset, size_t(m_size - offset));
        m_size -= offset;
    }
}

} // namespace hostrake

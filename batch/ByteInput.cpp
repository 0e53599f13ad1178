#include "ByteInput.h"

#include "RuntimeFailure.h"

namespace hostrake {

ByteInput::ByteInput(QIODevice& device, qint64 blockSize)
    : m_bytes(device, blockSize)
{
}

bool ByteInput::fill(QByteArrayView& run)
{
    if (!m_bytes.next(run)) {
        if (m_bytes.failed())
            throw RuntimeFailure(FailureNumber::DeviceIOError, QStringLiteral("Device I/O error"));
        return false;
    }
    // A UTF-16 run is decoded whole and cut as text: its bytes cannot be
    // searched for CR and LF. A run ends at a line end, so it decodes alone.
    if (m_bytes.encoding().isUtf16())
        m_bytes.encoding().decode(run, m_bytes.atEnd(), m_decoded);
    return true;
}

const char* ByteInput::terminator(const char* p, const char* end)
{
    // Each search runs once over the run up to its find.
    if (m_nextLf < p) {
        const void* lf = std::memchr(p, '\n', size_t(end - p));
        m_nextLf = lf ? static_cast<const char*>(lf) : end;
    }
    if (m_nextCr < p) {
        const void* cr = std::memchr(p, '\r', size_t(end - p));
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

} // namespace hostrake

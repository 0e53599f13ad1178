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

// Decodes the run's lines past ASCII, in order, as the line by line reading
// does, so the file's encoding is decided by the same bytes.
void ByteInput::decodeRun(QByteArrayView run, bool hasHigh)
{
    m_runTexts.resize(0);
    m_runDecoded.clear();
    if (!hasHigh)
        return;
    const char* const begin = run.data();
    const char* const end = begin + run.size();
    for (const char* p = begin; p != end;) {
        const char* const high = p + AsciiPrefixLength(QByteArrayView(p, end - p));
        if (high == end)
            break;
        const char* const before = FindLastLineEnd(p, high);
        const char* const start = before ? before : p;
        bool ascii = false;
        const char* const stop = FindLineEnd(high, end, ascii);
        m_bytes.encoding().decode(QByteArrayView(start, stop - start), true, m_decoded);
        m_runDecoded.push_back({start - begin, m_runTexts.size(), m_decoded.size()});
        m_runTexts.append(m_decoded);
        p = stop;
    }
}

} // namespace hostrake

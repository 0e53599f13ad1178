#include "ByteInput.h"

#include "RuntimeFailure.h"

#include <cstring>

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

ByteInput::RunScan ByteInput::scanRun(QByteArrayView run)
{
    const char* p = run.data();
    const char* const end = p + run.size();
    qint64 lineEnds = 0;
    unsigned high = 0;
    unsigned cr = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i crs = _mm_set1_epi8('\r');
    __m128i anyHigh = _mm_setzero_si128();
    __m128i anyCr = _mm_setzero_si128();
    while (end - p >= 16) {
        // Byte counters of LFs, summed before any can pass 255.
        __m128i counts = _mm_setzero_si128();
        for (int i = 0; i < 255 && end - p >= 16; ++i, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(v, lf));
            anyHigh = _mm_or_si128(anyHigh, v);
            anyCr = _mm_or_si128(anyCr, _mm_cmpeq_epi8(v, crs));
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        lineEnds += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
        if (_mm_movemask_epi8(anyCr) != 0)
            return {true, true, 0};
    }
    high = unsigned(_mm_movemask_epi8(anyHigh));
#endif
    for (; p != end; ++p) {
        lineEnds += *p == '\n';
        high |= uchar(*p) & 0x80u;
        cr |= unsigned(*p == '\r');
    }
    return {cr != 0, high != 0, lineEnds};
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
        const char* high = p;
#if defined(__SSE2__)
        for (; end - high >= 16; high += 16) {
            const unsigned bits = unsigned(
                _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(high))));
            if (bits != 0) {
                high += __builtin_ctz(bits);
                break;
            }
        }
#endif
        while (high != end && uchar(*high) < 0x80)
            ++high;
        if (high == end)
            break;
        const void* before = memrchr(p, '\n', size_t(high - p));
        const char* const start = before ? static_cast<const char*>(before) + 1 : p;
        const void* after = std::memchr(high, '\n', size_t(end - high));
        const char* const stop = after ? static_cast<const char*>(after) : end;
        m_bytes.encoding().decode(QByteArrayView(start, stop - start), true, m_decoded);
        m_runDecoded.push_back({start - begin, m_runTexts.size(), m_decoded.size()});
        m_runTexts.append(m_decoded);
        p = stop;
    }
}

} // namespace hostrake

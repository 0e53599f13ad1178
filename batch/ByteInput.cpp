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

ByteInput::RunScan ByteInput::scanRun(QByteArrayView run)
{
    const char* p = run.data();
    const char* const end = p + run.size();
    qint64 lineEnds = 0;
    unsigned bad = 0; // high bits and CRs seen
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    while (end - p >= 16) {
        // Byte counters of LFs, summed before any can pass 255.
        __m128i counts = _mm_setzero_si128();
        __m128i any = _mm_setzero_si128();
        for (int i = 0; i < 255 && end - p >= 16; ++i, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(v, lf));
            any = _mm_or_si128(any, _mm_or_si128(v, _mm_cmpeq_epi8(v, cr)));
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        lineEnds += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
        bad |= unsigned(_mm_movemask_epi8(any));
        if (bad != 0)
            return {false, 0};
    }
#endif
    for (; p != end; ++p) {
        lineEnds += *p == '\n';
        bad |= (uchar(*p) & 0x80u) | unsigned(*p == '\r');
    }
    return {bad == 0, lineEnds};
}

} // namespace hostrake

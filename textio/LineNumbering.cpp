/*
 * Counts LFs in one pass while noting CRs and bytes of 0x80 or more. With SSE2 it works in
 * stretches of up to 255 blocks of 16 bytes, then finishes the remaining bytes one at a time.
 */
#include "LineNumbering.h"

namespace hostrake {

LineEndCount CountLineEnds(QByteArrayView bytes, std::vector<qsizetype>* highAt)
{
    const char* const begin = bytes.data();
    const char* p = begin;
    const char* const end = p + bytes.size();
    if (highAt)
        highAt->clear();
    const auto stretchWithHigh = [&](const char* at) {
        const qsizetype offset = at - begin;
        // Rounds down to the start of the stretch: with HighStretchBytes 4080, offset 5000 gives
        // 4080. The back() check lists a stretch once, even when the byte-by-byte tail finds bytes
        // in it again.
        const qsizetype stretch = offset - offset % HighStretchBytes;
        if (highAt && (highAt->empty() || highAt->back() != stretch))
            highAt->push_back(stretch);
    };
    qint64 lineEnds = 0;
    bool high = false;
    unsigned cr = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i crs = _mm_set1_epi8('\r');
    __m128i anyCr = _mm_setzero_si128();
    // One stretch of HighStretchBytes at a time: byte counters of LFs,
    // summed before any can pass 255.
    while (end - p >= 16) {
        const char* const stretch = p;
        __m128i counts = _mm_setzero_si128();
        __m128i anyHigh = _mm_setzero_si128();
        for (int i = 0; i < 255 && end - p >= 16; ++i, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // A matching byte compares to 0xFF, so subtracting it adds one to that lane; at most
            // 255 rounds keep every lane within one byte.
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(v, lf));
            anyHigh = _mm_or_si128(anyHigh, v);
            anyCr = _mm_or_si128(anyCr, _mm_cmpeq_epi8(v, crs));
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        lineEnds += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
        // anyCr is never reset, so the first stretch that holds a CR ends the call with a count of
        // zero.
        if (_mm_movemask_epi8(anyCr) != 0)
            return {true, true, 0};
        if (_mm_movemask_epi8(anyHigh) != 0) {
            high = true;
            stretchWithHigh(stretch);
        }
    }
#endif
    for (; p != end; ++p) {
        lineEnds += *p == '\n';
        cr |= unsigned(*p == '\r');
        if (uchar(*p) >= 0x80) {
            high = true;
            stretchWithHigh(p);
        }
    }
    return {cr != 0, high, lineEnds};
}

} // namespace hostrake

#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hostrake {

// Where lines end in URL list files, for every reader of the product (the
// window's loader, the batch's reader and its workers): at every CR and
// every LF. This header is the one place that searches for them.

constexpr bool IsLineEnd(char16_t unit)
{
    return unit == u'\n' || unit == u'\r';
}

// The first CR or LF from p on (end when there is none). For bytes, ascii is
// cleared when a byte before it is 0x80 or more; one pass does both.
inline const char* FindLineEnd(const char* p, const char* end, bool& ascii)
{
    unsigned high = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned ends =
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
        const unsigned bits = unsigned(_mm_movemask_epi8(v));
        if (ends != 0) {
            high |= bits & ((1u << __builtin_ctz(ends)) - 1);
            ascii = ascii && high == 0;
            return p + __builtin_ctz(ends);
        }
        high |= bits;
    }
#endif
    for (; p != end && *p != '\n' && *p != '\r'; ++p)
        high |= uchar(*p) & 0x80u;
    ascii = ascii && high == 0;
    return p;
}

inline const QChar* FindLineEnd(const QChar* p, const QChar* end)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16('\n');
    const __m128i cr = _mm_set1_epi16('\r');
    for (; end - p >= 8; p += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned ends = unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, lf), _mm_cmpeq_epi16(v, cr))));
        if (ends != 0)
            return p + __builtin_ctz(ends) / 2;
    }
#endif
    for (; p != end && *p != u'\n' && *p != u'\r'; ++p) {
    }
    return p;
}

// One past the last CR or LF in [begin, end), or nullptr when there is none.
inline const char* FindLastLineEnd(const char* begin, const char* end)
{
    // The later of the last LF and the last CR; each search is one fast
    // pass, which matters when a line spans many blocks.
    const auto* lf = static_cast<const char*>(memrchr(begin, '\n', size_t(end - begin)));
    const char* const from = lf ? lf + 1 : begin;
    const auto* cr = static_cast<const char*>(memrchr(from, '\r', size_t(end - from)));
    return cr ? cr + 1 : lf ? from : nullptr;
}

// What one pass over a block of bytes tells without cutting it: whether it
// holds a CR (then nothing else is told) or a byte of 0x80 or more, and how
// many LFs it holds.
struct LineEndCount {
    bool hasCr;
    bool hasHigh;
    qint64 lineEnds;
};
// highAt, when given, is cleared and gets, in order, the offset of every
// stretch of HighStretchBytes (from the start; the last may be shorter) that
// holds a byte of 0x80 or more, so that a later search for those bytes need
// read no other stretch.
inline constexpr qsizetype HighStretchBytes = 255 * 16;
LineEndCount CountLineEnds(QByteArrayView bytes, std::vector<qsizetype>* highAt = nullptr);

// Cuts text into lines and numbers them: a CR LF pair, a lone CR and a lone
// LF each end one line, also when the text arrives in pieces between the CR
// and the LF. Empty pieces are no lines but still count for the numbers.
class LineNumbering {
public:
    // The number of the line now being read (from 1).
    qint64 number() const { return m_number; }
    // The last unit read was a CR: an LF right after it ends no new line.
    bool afterCr() const { return m_afterCr; }
    // A line whose text is not kept (one too long to hold) still counts as a
    // line: returns its number.
    qint64 lineWithoutText()
    {
        m_afterCr = false;
        return m_number;
    }

    // Calls onLine(QStringView line, qint64 number) for every non-empty piece
    // of text between CRs and LFs; the last piece is a line too.
    template <class Emit> void cut(QStringView text, Emit&& onLine)
    {
        const QChar* const end = text.data() + text.size();
        for (const QChar* p = text.data();;) {
            const QChar* const t = FindLineEnd(p, end);
            if (t != p) {
                m_afterCr = false;
                onLine(QStringView(p, t - p), m_number);
            }
            if (t == end)
                return;
            lineEnd(t->unicode());
            p = t + 1;
        }
    }

    // The same for the bytes of an ASCII-compatible encoding; onLine may
    // also take a third argument, whether the line's bytes are all ASCII.
    template <class Emit> void cut(QByteArrayView bytes, Emit&& onLine)
    {
        const char* const end = bytes.data() + bytes.size();
        for (const char* p = bytes.data();;) {
            bool ascii = true;
            const char* const t = FindLineEnd(p, end, ascii);
            if (t != p) {
                m_afterCr = false;
                if constexpr (std::is_invocable_v<Emit&, QByteArrayView, qint64, bool>)
                    onLine(QByteArrayView(p, t - p), m_number, ascii);
                else
                    onLine(QByteArrayView(p, t - p), m_number);
            }
            if (t == end)
                return;
            lineEnd(uchar(*t));
            p = t + 1;
        }
    }

private:
    void lineEnd(char16_t terminator)
    {
        if (terminator == u'\r' || !m_afterCr)
            ++m_number;
        m_afterCr = terminator == u'\r';
    }

    qint64 m_number = 1;
    bool m_afterCr = false;
};

} // namespace hostrake

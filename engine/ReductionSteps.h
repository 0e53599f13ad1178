#pragma once

#include <QChar>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The reduction steps on a run of code units, written once for both kinds of
// text: UTF-16 (char16_t) and pure-ASCII bytes (char). Every delimiter and
// search text is ASCII, and in UTF-8 an ASCII byte never occurs inside a
// multi-byte sequence, so both kinds find the same matches.
namespace hostrake::steps {

template <class C> constexpr unsigned unit(C c)
{
    return unsigned(std::make_unsigned_t<C>(c));
}

// Position of the first "/" that does not belong to a "//" (pairs are taken
// left to right without overlap, so "///" pairs the first two), or -1.
template <class C> qsizetype firstSingleSlash(const C* d, qsizetype n)
{
    if constexpr (sizeof(C) == 1) {
        // Bytes: memchr jumps from slash to slash.
        for (qsizetype i = 0; i < n;) {
            const void* found = std::memchr(d + i, '/', size_t(n - i));
            if (!found)
                return -1;
            i = static_cast<const C*>(found) - d;
            if (i + 1 < n && d[i + 1] == C('/')) {
                i += 2;
                continue;
            }
            return i;
        }
        return -1;
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i] != C('/'))
            continue;
        if (i + 1 < n && d[i + 1] == C('/')) {
            ++i; // skip the second slash of the pair
            continue;
        }
        return i;
    }
    return -1;
}

// Whether the n bytes at a and b are the same, without a call for the short
// texts compared on every URL (labels, occurrences of them): a word at a
// time, the last word ending with the texts.
inline bool sameBytes(const char* a, const char* b, qsizetype n)
{
    const auto same = [&](auto word, qsizetype at) {
        decltype(word) x, y;
        std::memcpy(&x, a + at, sizeof x);
        std::memcpy(&y, b + at, sizeof y);
        return x == y;
    };
    if (n >= 8) {
        for (qsizetype i = 0; i + 8 < n; i += 8) {
            if (!same(quint64(), i))
                return false;
        }
        return same(quint64(), n - 8);
    }
    if (n >= 4)
        return same(quint32(), 0) && same(quint32(), n - 4);
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// Exact search for needle in text from position from. URLs and the needles
// searched for in them are short, where a plain scan beats a general string
// search, which first prepares a skip table for every needle.
template <class C, class K>
qsizetype findShort(const C* t, qsizetype tn, const K* k, qsizetype kn, qsizetype from = 0)
{
    if (kn == 0)
        return from <= tn ? from : -1;
    if constexpr (sizeof(C) == 1 && sizeof(K) == 1) {
        // Bytes: memchr finds each candidate first byte.
        if (tn - kn < from)
            return -1;
        const char* const base = reinterpret_cast<const char*>(t);
        const char* const last = base + (tn - kn);
        for (const char* p = base + from; p <= last; ++p) {
            p = static_cast<const char*>(std::memchr(p, k[0], size_t(last - p + 1)));
            if (!p)
                return -1;
            qsizetype j = 1; // needles are short: no call for the comparison
            while (j < kn && p[j] == k[j])
                ++j;
            if (j == kn)
                return p - base;
        }
        return -1;
    }
    const unsigned first = unit(k[0]);
    for (qsizetype i = from, last = tn - kn; i <= last; ++i) {
        if (unit(t[i]) != first)
            continue;
        qsizetype j = 1;
        while (j < kn && unit(t[i + j]) == unit(k[j]))
            ++j;
        if (j == kn)
            return i;
    }
    return -1;
}

// Removes every occurrence of needle (left to right, without overlap) and
// puts replacement in its place, which is never longer. Returns the new size.
template <class C, class K>
qsizetype replaceAll(C* d, qsizetype n, const K* k, qsizetype kn, const char* with = "",
                     qsizetype withSize = 0)
{
    if (kn == 0)
        return n;
    qsizetype found = findShort(d, n, k, kn);
    if (found < 0)
        return n;
    // Compact in place: copy the kept stretches down over the removed ones.
    qsizetype write = found;
    qsizetype read = found;
    for (;;) {
        for (qsizetype j = 0; j < withSize; ++j)
            d[write++] = C(with[j]);
        read += kn;
        found = findShort(d, n, k, kn, read);
        const qsizetype keepEnd = found < 0 ? n : found;
        for (qsizetype j = read; j < keepEnd; ++j)
            d[write++] = d[j];
        if (found < 0)
            return write;
        read = found;
    }
}

// The text hidden in place of each "//" while the site root is cut.
inline constexpr char Placeholder[] = "||||HTPPPZZ||11";
inline constexpr qsizetype PlaceholderSize = sizeof Placeholder - 1;

// Cuts a URL down to its scheme and host: everything before the first "/"
// that is not part of a "//" (the cut's own "/" is dropped as well). A
// placeholder already in the input never contains a slash, so it does not
// move the cut; it comes back as "//". Returns the new size.
template <class C> qsizetype siteRoot(C* d, qsizetype n)
{
    const qsizetype cut = firstSingleSlash(d, n);
    if (cut >= 0)
        n = cut;
    return replaceAll(d, n, Placeholder, PlaceholderSize, "//", 2);
}

// The first label of a site root: the text after the first "//" up to the
// first "." of the piece that ends at the next "//". Sets start and size
// (0, 0 when there is no "//"). Returns false when any piece after a "//" is
// empty ("Subscript out of range" where the run reports it).
template <class C> bool firstLabel(const C* d, qsizetype n, qsizetype& start, qsizetype& size)
{
    start = size = 0;
    const qsizetype first = findShort(d, n, "//", 2);
    if (first < 0)
        return true;
    qsizetype pieceStart = first + 2;
    qsizetype firstEnd = -1;
    for (;;) {
        const qsizetype next = findShort(d, n, "//", 2, pieceStart);
        const qsizetype pieceEnd = next < 0 ? n : next;
        if (pieceEnd == pieceStart)
            return false;
        if (firstEnd < 0)
            firstEnd = pieceEnd;
        if (next < 0)
            break;
        pieceStart = next + 2;
    }
    start = first + 2;
    const qsizetype dot = findShort(d + start, firstEnd - start, ".", 1);
    size = dot < 0 ? firstEnd - start : dot;
    return true;
}

// Whether a label reads as a number: blanks around it, an optional sign,
// decimal digits with an optional decimal point (or decimal, the user's
// separator), and an optional exponent (E or e, optional sign, digits). At
// least one digit.
template <class C> bool isNumericLabel(const C* s, qsizetype n, char16_t decimal)
{
    // Most labels start with a letter, which no number does.
    if (n > 0 && ((s[0] >= C('a') && s[0] <= C('z')) || (s[0] >= C('A') && s[0] <= C('Z'))) &&
        unit(s[0]) != decimal)
        return false;
    while (n > 0 && QChar::isSpace(unit(s[n - 1])))
        --n;
    qsizetype i = 0;
    while (i < n && QChar::isSpace(unit(s[i])))
        ++i;
    const auto digit = [&] { return i < n && s[i] >= C('0') && s[i] <= C('9'); };
    if (i < n && (s[i] == C('+') || s[i] == C('-')))
        ++i;
    int digits = 0;
    for (; digit(); ++i)
        ++digits;
    if (i < n && (s[i] == C('.') || unit(s[i]) == decimal)) {
        for (++i; digit(); ++i)
            ++digits;
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == C('e') || s[i] == C('E'))) {
        ++i;
        if (i < n && (s[i] == C('+') || s[i] == C('-')))
            ++i;
        int exponentDigits = 0;
        for (; digit(); ++i)
            ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    return i == n;
}

// 1 when the text holds an upper-case ASCII letter and nothing past ASCII,
// 0 when it has neither, -1 when a code unit past ASCII needs Unicode's case
// mapping.
template <class C> int asciiCase(const C* d, qsizetype n)
{
    bool hasUpper = false;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned u = unit(d[i]);
        if (u >= 0x80)
            return -1;
        hasUpper |= u >= 'A' && u <= 'Z';
    }
    return hasUpper ? 1 : 0;
}

template <class C> void lowerAscii(C* d, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i] >= C('A') && d[i] <= C('Z'))
            d[i] = C(d[i] + ('a' - 'A'));
    }
}

// Where the bytes the reduction looks for are in the first bytes of a
// short URL: bit i of each mask tells about byte i (none past the URL's end).
struct ByteMasks {
    quint64 slashes = 0;
    quint64 pipes = 0; // the placeholder's first byte
    quint64 dots = 0;
    quint64 upper = 0; // A to Z
};

// The masks of at most 64 bytes, or of fewer, 16 at a time, once they hold
// a third slash (what lies past it does not matter to the site root). Reads
// only those bytes: the last part is read as the 16 bytes that end with it.
Q_ALWAYS_INLINE ByteMasks byteMasks(const char* d, qsizetype n)
{
    ByteMasks m;
#if defined(__SSE2__)
    if (n >= 16) {
        // Adds the masks of the 16 bytes at `at`, their first `skip` left out,
        // as bits from i on.
        const auto add = [&](qsizetype at, int skip, qsizetype i) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
            const auto bits = [&](__m128i eq) {
                return quint64(unsigned(_mm_movemask_epi8(eq)) >> skip) << i;
            };
            m.slashes |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('/')));
            m.pipes |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('|')));
            m.dots |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')));
            // 'A' to 'Z' moved to the bottom of the signed range.
            const __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(char(0x80 - 'A')));
            m.upper |= bits(_mm_cmplt_epi8(shifted, _mm_set1_epi8(char(0x80 + 26))));
            const quint64 pastTwo = m.slashes & (m.slashes - 1);
            return (pastTwo & (pastTwo - 1)) != 0; // a third slash
        };
        qsizetype i = 0;
        for (; i + 16 <= n; i += 16) {
            if (add(i, 0, i))
                return m;
        }
        if (i < n)
            add(n - 16, int(i - (n - 16)), i);
        return m;
    }
#endif
    for (qsizetype i = 0; i < n; ++i) {
        const quint64 bit = quint64(1) << i;
        m.slashes |= d[i] == '/' ? bit : 0;
        m.pipes |= d[i] == '|' ? bit : 0;
        m.dots |= d[i] == '.' ? bit : 0;
        m.upper |= d[i] >= 'A' && d[i] <= 'Z' ? bit : 0;
    }
    return m;
}

// The bits below position i (i up to 64).
constexpr quint64 bitsBelow(qsizetype i)
{
    return i >= 64 ? ~quint64(0) : (quint64(1) << i) - 1;
}

} // namespace hostrake::steps

#include "UrlFinder.h"

#include <QChar>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hostrake {

namespace {

constexpr bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

constexpr bool isSchemeChar(char16_t c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// The ASCII characters that end a URL written in text.
struct StopTable {
    bool stop[128] = {};
    constexpr StopTable()
    {
        for (int c = 0; c <= 0x20; ++c)
            stop[c] = true;
        stop[0x7F] = true;
        for (char c : {'<', '>', '"', '\'', '`', '{', '}', '|', '\\', '^'})
            stop[uchar(c)] = true;
    }
};
constexpr StopTable Stops;

inline bool isStop(char c)
{
    return uchar(c) < 0x80 && Stops.stop[uchar(c)];
}

inline bool isStop(char16_t c)
{
    if (c < 0x80)
        return Stops.stop[c];
    return c <= 0x9F || QChar::isSpace(char32_t(c));
}

constexpr bool isTrailing(char16_t c)
{
    return c == u'.' || c == u',' || c == u';' || c == u':' || c == u'!' || c == u'?' ||
           c == u')' || c == u']';
}

} // namespace

const char* FindUrlSeparator(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i colon = _mm_set1_epi8(':');
    const __m128i slash = _mm_set1_epi8('/');
    for (; end - p >= 18; p += 16) {
        const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        auto hits = unsigned(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(at, colon), _mm_cmpeq_epi8(next, slash))));
        for (; hits != 0; hits &= hits - 1) {
            const char* const candidate = p + __builtin_ctz(hits);
            if (candidate[2] == '/')
                return candidate;
        }
    }
#endif
    for (; end - p >= 3; ++p) {
        if (p[0] == ':' && p[1] == '/' && p[2] == '/')
            return p;
    }
    return end;
}

namespace {

const char16_t* findSeparator(const char16_t* p, const char16_t* end)
{
#if defined(__SSE2__)
    const __m128i colon = _mm_set1_epi16(':');
    const __m128i slash = _mm_set1_epi16('/');
    for (; end - p >= 10; p += 8) {
        const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        // Two mask bits per code unit: keep one.
        auto hits = unsigned(_mm_movemask_epi8(
                        _mm_and_si128(_mm_cmpeq_epi16(at, colon), _mm_cmpeq_epi16(next, slash)))) &
                    0x5555u;
        for (; hits != 0; hits &= hits - 1) {
            const char16_t* const candidate = p + __builtin_ctz(hits) / 2;
            if (candidate[2] == u'/')
                return candidate;
        }
    }
#endif
    for (; end - p >= 3; ++p) {
        if (p[0] == u':' && p[1] == u'/' && p[2] == u'/')
            return p;
    }
    return end;
}

inline const char* findSeparator(const char* p, const char* end)
{
    return FindUrlSeparator(p, end);
}

// Where the URL whose text after "://" starts at body and runs up to the
// stop at rawEnd ends once its final punctuation is dropped. A final ) or ]
// stays when it closes a bracket opened before it within the URL; since the
// droppable tail holds no opening bracket, what stays is everything up to
// the last closing bracket of the tail that an earlier opening one matches.
template <class Char> const Char* trimmedEnd(const Char* body, const Char* rawEnd)
{
    const Char* tail = rawEnd;
    while (tail > body && isTrailing(char16_t(tail[-1])))
        --tail;
    if (tail == rawEnd)
        return rawEnd;
    qsizetype openParens = 0;
    qsizetype openSquares = 0;
    for (const Char* c = body; c < tail; ++c) {
        if (*c == '(')
            ++openParens;
        else if (*c == ')' && openParens > 0)
            --openParens;
        else if (*c == '[')
            ++openSquares;
        else if (*c == ']' && openSquares > 0)
            --openSquares;
    }
    const Char* end = tail;
    for (const Char* c = tail; c < rawEnd && (openParens > 0 || openSquares > 0); ++c) {
        if (*c == ')' && openParens > 0) {
            --openParens;
            end = c + 1;
        } else if (*c == ']' && openSquares > 0) {
            --openSquares;
            end = c + 1;
        }
    }
    return end;
}

template <class Char>
bool findNext(const Char* text, qsizetype size, qsizetype& from, qsizetype& begin,
              qsizetype& length)
{
    const Char* const last = text + size;
    const Char* p = text + from;
    for (;;) {
        const Char* const separator = findSeparator(p, last);
        if (separator == last) {
            from = size;
            return false;
        }
        // The scheme starts at the first letter of the run of scheme
        // characters before "://". The run cannot reach back into an
        // earlier URL: that one ended at a stop or a ':' that began no URL.
        const Char* scheme = nullptr;
        for (const Char* s = separator; s > text && isSchemeChar(char16_t(s[-1]));) {
            --s;
            if (isAsciiLetter(char16_t(*s)))
                scheme = s;
        }
        const Char* const body = separator + 3;
        if (!scheme) {
            p = separator + 1;
            continue;
        }
        const Char* rawEnd = body;
        while (rawEnd != last && !isStop(*rawEnd))
            ++rawEnd;
        const Char* const end = trimmedEnd(body, rawEnd);
        if (end == body) {
            p = rawEnd;
            continue;
        }
        begin = scheme - text;
        length = end - scheme;
        from = rawEnd - text;
        return true;
    }
}

} // namespace

bool FindNextUrl(QByteArrayView text, qsizetype& from, QByteArrayView& url)
{
    qsizetype begin = 0;
    qsizetype length = 0;
    if (!findNext(text.data(), text.size(), from, begin, length))
        return false;
    url = text.sliced(begin, length);
    return true;
}

bool FindNextUrl(QStringView text, qsizetype& from, QStringView& url)
{
    qsizetype begin = 0;
    qsizetype length = 0;
    if (!findNext(text.utf16(), text.size(), from, begin, length))
        return false;
    url = text.sliced(begin, length);
    return true;
}

} // namespace hostrake

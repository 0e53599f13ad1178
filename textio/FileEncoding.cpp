/*
 * Decides and applies the text encoding of one file. start() picks a byte-order-mark kind or, from
 * zero-byte counts in the first 4096 bytes, unmarked UTF-16; otherwise the kind stays Undecided
 * until append() meets the first non-ASCII sequence, and utf8SequenceAt() then chooses UTF-8 or
 * Windows-1252. choose() fixes the kind and builds a stateless QStringDecoder, so bytes of a
 * character split across pieces are kept in m_carry and joined onto the next piece. decodeNarrow()
 * narrows UTF-16 pieces to one byte per unit, and decodes fully only when a unit is not ASCII.
 * start() must run before the first decode().
 */
#include "FileEncoding.h"

#include "HugePages.h"
#include "Utf8Tail.h"

#include <QtEndian>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hostrake {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the rest are the Latin-1 code points.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The first non-ASCII sequence of a file at data[0]: 1 valid UTF-8, 0 not,
// -1 valid so far but cut off by the end of data.
int utf8SequenceAt(QByteArrayView data)
{
    const auto lead = uchar(data[0]);
    qsizetype length = 0;
    // The narrowed second-byte ranges reject overlong forms (E0, F0), UTF-16 surrogates (ED) and
    // code points past U+10FFFF (F4).
    uchar low = 0x80, high = 0xBF; // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        // Continuation bytes 0x80 to 0xBF, overlong leads C0 and C1, and F5 to FF never begin a
        // valid sequence.
        return 0;
    }
    for (qsizetype i = 1; i < length; ++i) {
        // Reached only when every byte so far was valid, so a cut-off sequence is undecided rather
        // than invalid.
        if (i >= data.size())
            return -1;
        const auto b = uchar(data[i]);
        // Only the second byte has a narrowed range; the later bytes just need the 10xxxxxx form.
        if (i == 1 ? (b < low || b > high) : (b & 0xC0) != 0x80)
            return 0;
    }
    return 1;
}

constexpr qsizetype Utf16ProbeBytes = 4096;

} // namespace

void AppendWindows1252(QByteArrayView data, QString& text)
{
    const qsizetype old = text.size();
    // Each byte yields exactly one UTF-16 unit, so a single resize holds the whole piece.
    text.resize(old + data.size());
    char16_t* out = reinterpret_cast<char16_t*>(text.data()) + old;
    for (const char c : data) {
        const auto b = uchar(c);
        *out++ = b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b);
    }
}

bool FileEncoding::isUtf16() const
{
    return m_kind == Utf16LE || m_kind == Utf16BE || m_kind == Utf16LEBom || m_kind == Utf16BEBom;
}

void FileEncoding::choose(Kind kind)
{
    m_kind = kind;
    const auto encoding = kind == Utf16LE || kind == Utf16LEBom   ? QStringConverter::Utf16LE
                          : kind == Utf16BE || kind == Utf16BEBom ? QStringConverter::Utf16BE
                                                                  : QStringConverter::Utf8;
    // Stateless: each piece is decoded whole (split characters are carried
    // here). ConvertInitialBom: no U+FEFF is dropped silently.
    m_decoder = QStringDecoder(encoding, QStringConverter::Flag::Stateless |
                                             QStringConverter::Flag::ConvertInitialBom);
}

qsizetype FileEncoding::start(QByteArrayView head, bool atEnd)
{
    Q_UNUSED(atEnd);
    if (head.startsWith("\xEF\xBB\xBF")) {
        choose(Utf8Bom);
        return 3;
    }
    if (head.startsWith("\xFF\xFE")) {
        choose(Utf16LEBom);
        return 2;
    }
    if (head.startsWith("\xFE\xFF")) {
        choose(Utf16BEBom);
        return 2;
    }
    // Zeros are counted separately at even and odd offsets; an odd trailing byte is left out.
    const QByteArrayView probe = head.first(qMin(head.size(), Utf16ProbeBytes));
    const qsizetype pairs = probe.size() / 2;
    qsizetype zeros[2] = {0, 0};
    for (qsizetype i = 0; i < pairs * 2; ++i)
        zeros[i & 1] += probe[i] == 0;
    // Example: "ab" in little-endian is 61 00 62 00, so pairs is 2, zeros[0] is 0 and zeros[1] is
    // 2, and 2 * 2 >= 2 chooses Utf16LE. An empty head gives pairs 0 and the kind stays Undecided.
    if (pairs > 0 && zeros[0] == 0 && zeros[1] * 2 >= pairs)
        choose(Utf16LE);
    else if (pairs > 0 && zeros[1] == 0 && zeros[0] * 2 >= pairs)
        choose(Utf16BE);
    return 0;
}

bool NarrowUtf16(const char* units, qsizetype count, bool bigEndian, char* out)
{
    bool wide = false;
    qsizetype i = 0;
#if defined(__SSE2__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // 16 units at a time: a unit is ASCII when its bits 7 to 15 are clear;
    // the others are set to 0x80 before the pairs are packed into bytes.
    const __m128i highBits = _mm_set1_epi16(short(0xFF80));
    const __m128i marker = _mm_set1_epi16(0x80);
    const auto load = [&](qsizetype at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * at));
        // Swapping the bytes in each lane lets the ASCII test below see the unit's value.
        return bigEndian ? _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)) : v;
    };
    const auto isAscii = [&](__m128i v) {
        return _mm_cmpeq_epi16(_mm_and_si128(v, highBits), _mm_setzero_si128());
    };
    const auto mark = [&](__m128i v, __m128i ascii) {
        // Non-ASCII lanes become 0x80 because _mm_packus_epi16 saturates: 0x0100 would pack to
        // 0xFF and a unit at 0x8000 or above, negative as signed, would pack to 0.
        return _mm_or_si128(_mm_and_si128(ascii, v), _mm_andnot_si128(ascii, marker));
    };
    for (; count - i >= 16; i += 16) {
        __m128i a = load(i);
        __m128i b = load(i + 8);
        const __m128i asciiA = isAscii(a);
        const __m128i asciiB = isAscii(b);
        // The mask is 0xFFFF only when all 16 lanes are ASCII; only then is marking skipped.
        if (_mm_movemask_epi8(_mm_and_si128(asciiA, asciiB)) != 0xFFFF) {
            wide = true;
            a = mark(a, asciiA);
            b = mark(b, asciiB);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    }
#endif
    // Handles the last fewer-than-16 units, or every unit when SSE2 is not available.
    for (; i < count; ++i) {
        const auto first = uchar(units[2 * i]);
        const auto second = uchar(units[2 * i + 1]);
        const unsigned unit =
            bigEndian ? unsigned(first) << 8 | second : unsigned(second) << 8 | first;
        wide |= unit >= 0x80;
        out[i] = unit < 0x80 ? char(unit) : char(0x80);
    }
    return !wide;
}

bool FileEncoding::decodeNarrow(QByteArrayView data, bool atEnd, QByteArray& bytes, QString& text)
{
    text.resize(0);
    // Nothing to decode when every unit is ASCII and none is split.
    if (m_carry.isEmpty() && data.size() % 2 == 0) {
        bytes.resize(data.size() / 2);
        const bool bigEndian = m_kind == Utf16BE || m_kind == Utf16BEBom;
        if (NarrowUtf16(data.data(), bytes.size(), bigEndian, bytes.data()))
            return false;
    }
    // The bytes narrowed above are discarded and rewritten from the decoded text.
    decode(data, atEnd, text);
    bytes.resize(text.size());
    // text holds UTF-16 in host byte order, so narrowing it with the host's order gives one byte
    // per unit of text.
    NarrowUtf16(reinterpret_cast<const char*>(text.utf16()), text.size(),
                Q_BYTE_ORDER == Q_BIG_ENDIAN, bytes.data());
    return true;
}

qsizetype AsciiPrefixLength(QByteArrayView data)
{
    const char* const begin = data.data();
    const char* p = begin;
    const char* const end = p + data.size();
    // memcpy reads eight bytes without alignment demands. A word with any high bit set ends this
    // loop, and the byte loop then finds the exact position.
    for (; end - p >= 8; p += 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ull)
            break;
    }
    while (p != end && uchar(*p) < 0x80)
        ++p;
    return p - begin;
}

void FileEncoding::appendUndecided(QByteArrayView data, bool atEnd, QString& text)
{
    const qsizetype i = AsciiPrefixLength(data);
    // ASCII reads the same in Latin-1, UTF-8 and Windows-1252, so it can be appended before the
    // choice is made.
    text.append(QLatin1StringView(data.first(i)));
    if (i == data.size())
        return;
    const int valid = utf8SequenceAt(data.sliced(i));
    // A sequence cut off mid-file waits in m_carry; at the end of input it counts as invalid and
    // the file becomes Windows-1252.
    if (valid < 0 && !atEnd) {
        m_carry = data.sliced(i).toByteArray();
        return;
    }
    choose(valid > 0 ? Utf8 : Windows1252);
    // Recursion ends here because the kind is now decided; m_carry was already cleared, so nothing
    // is joined twice.
    append(data.sliced(i), atEnd, text);
}

QString FileEncoding::decode(QByteArrayView data, bool atEnd)
{
    QString text;
    decode(data, atEnd, text);
    return text;
}

void FileEncoding::decode(QByteArrayView data, bool atEnd, QString& text)
{
    text.resize(0);
    // At most one code unit per byte, plus what the decoder may add for a
    // carried sequence; a large text goes onto huge pages before any of it
    // is written.
    const qsizetype most = data.size() + m_carry.size() + 4;
    if (text.capacity() < most) {
        text.reserve(most);
        // Prefaulting happens only when the buffer grows, so a reused buffer skips it.
        PrefaultHugePages(text.data(), text.capacity() * qsizetype(sizeof(QChar)));
    }
    append(data, atEnd, text);
}

void FileEncoding::append(QByteArrayView data, bool atEnd, QString& text)
{
    if (!m_carry.isEmpty()) {
        // The joined bytes are kept in a member because data views them for the rest of the call.
        m_joined = m_carry + data;
        m_carry.clear();
        data = m_joined;
    }
    if (m_kind == Undecided)
        return appendUndecided(data, atEnd, text);
    if (m_kind == Windows1252)
        return AppendWindows1252(data, text);
    qsizetype keep = 0;
    if (isUtf16())
        keep = data.size() % 2;
    else if (!atEnd)
        keep = Utf8IncompleteTail(data);
    const QByteArrayView whole = data.first(data.size() - keep);
    const qsizetype old = text.size();
    // requiredSpace() is an upper bound; the second resize trims text to what was actually
    // written.
    text.resize(old + m_decoder.requiredSpace(whole.size()));
    text.resize(m_decoder.appendToBuffer(text.data() + old, whole) - text.constData());
    if (m_decoder.hasError()) {
        // Each invalid sequence became one U+FFFD; those the file itself
        // holds are not replacements.
        m_replaced +=
            QStringView(text).sliced(old).count(QChar::ReplacementCharacter) -
            (isUtf16() ? 0
                       : QByteArray::fromRawData(whole.data(), whole.size()).count("\xEF\xBF\xBD"));
        // Clears the error flag so that the next piece's hasError() reports only that piece.
        m_decoder.resetState();
    }
    m_carry = data.last(keep).toByteArray();
    // A lone last byte of a UTF-16 file is half a character.
    if (atEnd && !m_carry.isEmpty()) {
        text.append(QChar::ReplacementCharacter);
        m_carry.clear();
        ++m_replaced;
    }
}

} // namespace hostrake

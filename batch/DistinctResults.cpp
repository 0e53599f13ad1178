#include "DistinctResults.h"

#include "HugePages.h"
#include "ResultBytes.h"
#include "TextTable.h"

#include <cstring>

namespace hostrake {

namespace {

constexpr quint32 LoneSurrogateFlag = 0x80000000u;

// UTF-8, except that a lone surrogate is written as the three bytes its code
// unit would take, which keeps the encoding one-to-one. Returns whether there
// was one.
bool encodeKey(QStringView text, QByteArray& out)
{
    const qsizetype n = text.size();
    out.resize(3 * n);
    char* o = out.data();
    const char16_t* in = text.utf16();
    bool lone = false;
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = in[i];
        if (c < 0x80) {
            *o++ = char(c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
            c = QChar::surrogateToUcs4(char16_t(c), in[++i]);
            *o++ = char(0xF0 | (c >> 18));
            *o++ = char(0x80 | ((c >> 12) & 0x3F));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
            continue;
        }
        if (QChar::isSurrogate(c))
            lone = true;
        if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
        } else {
            *o++ = char(0xE0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
        }
        *o++ = char(0x80 | (c & 0x3F));
    }
    out.resize(o - out.constData());
    return lone;
}

// Whether the n bytes at a and b are the same. Texts of 4 to 32 bytes (most
// host names) are compared as two or four overlapping words, without a call.
Q_ALWAYS_INLINE bool sameBytes(const char* a, const char* b, size_t n)
{
    // The words of w bytes at offsets i and n - w - i.
    const auto words = [&](auto word, size_t i) {
        constexpr size_t w = sizeof word;
        decltype(word) a0, a1, b0, b1;
        std::memcpy(&a0, a + i, w);
        std::memcpy(&b0, b + i, w);
        std::memcpy(&a1, a + n - w - i, w);
        std::memcpy(&b1, b + n - w - i, w);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    };
    if (n >= 8 && n <= 16)
        return words(quint64(), 0);
    if (n >= 4 && n < 8)
        return words(quint32(), 0);
    if (n > 16 && n <= 32)
        return words(quint64(), 0) && words(quint64(), 8);
    return n == 0 || std::memcmp(a, b, n) == 0; // an empty text may have no data
}

// The inverse of encodeKey.
QString decodeKey(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const uchar* const end = p + bytes.size();
    while (p < end) {
        char32_t c = *p++;
        if (c >= 0xF0) {
            c = ((c & 0x07) << 18) | ((p[0] & 0x3F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            p += 3;
        } else if (c >= 0xE0) {
            c = ((c & 0x0F) << 12) | ((p[0] & 0x3F) << 6) | (p[1] & 0x3F);
            p += 2;
        } else if (c >= 0xC0) {
            c = ((c & 0x1F) << 6) | (p[0] & 0x3F);
            p += 1;
        }
        if (c > 0xFFFF) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
    }
    return out;
}

} // namespace

DistinctResults::DistinctResults(bool trackPositions, int blockShift)
    : m_headerBytes(HeaderBytes + (trackPositions ? PositionBytes : 0))
    , m_blockShift(qBound(6, blockShift, 30))
    , m_table(32)
{
}

DistinctResults::~DistinctResults() = default;

DistinctResults::Result DistinctResults::resultAt(const char* p) const
{
    quint32 header;
    qint64 count;
    qint32 input = 0;
    qint64 line = 0;
    std::memcpy(&header, p, sizeof header);
    std::memcpy(&count, p + sizeof header, sizeof count);
    if (m_headerBytes > HeaderBytes) {
        std::memcpy(&input, p + HeaderBytes, sizeof input);
        std::memcpy(&line, p + HeaderBytes + sizeof input, sizeof line);
    }
    return {QByteArrayView(p + m_headerBytes, qsizetype(header & ~LoneSurrogateFlag)),
            (header & LoneSurrogateFlag) != 0, count, input, line};
}

quint32 DistinctResults::store(QByteArrayView bytes, bool loneSurrogate, qint64 count, int input,
                               qint64 line)
{
    const qsizetype need = entryBytes(bytes.size());
    const qsizetype blockSize = blockBytes();
    if (m_blocks.empty() || m_fill + need > blockSize) {
        // A new block, or a run of them for an entry larger than one block;
        // the entry then fills the run, and the next one starts a new block.
        const qsizetype blocks = (need + blockSize - 1) / blockSize;
        if ((quint64(m_blocks.size()) + quint64(blocks)) * blockSize / 4 >= 0xFFFFFFFFu)
            throw std::bad_alloc(); // past what a table slot can address
        // Not zeroed: every byte is written before it is read, and a fresh
        // block of megabytes would otherwise be cleared for nothing.
        m_owned.emplace_back(new char[size_t(blocks * blockSize)]);
        AdviseHugePages(m_owned.back().get(), blocks * blockSize);
        m_current = m_blocks.size();
        for (qsizetype i = 0; i < blocks; ++i) {
            m_blocks.push_back(m_owned.back().get() + i * blockSize);
            m_blockUsed.push_back(0);
        }
        m_fill = 0;
    }
    char* p = m_blocks[m_current] + m_fill;
    const quint32 header = quint32(bytes.size()) | (loneSurrogate ? LoneSurrogateFlag : 0);
    std::memcpy(p, &header, sizeof header);
    std::memcpy(p + sizeof header, &count, sizeof count);
    if (m_headerBytes > HeaderBytes) {
        const qint32 at = input;
        std::memcpy(p + HeaderBytes, &at, sizeof at);
        std::memcpy(p + HeaderBytes + sizeof at, &line, sizeof line);
    }
    std::memcpy(p + m_headerBytes, bytes.data(), size_t(bytes.size()));
    m_last = p;
    const quint64 at = quint64(m_current) * blockSize + quint64(m_fill);
    m_fill = std::min(m_fill + need, blockSize + 1);
    m_blockUsed[m_current] += need;
    ++m_size;
    return quint32(at / 4);
}

void DistinctResults::clear()
{
    m_owned.clear();
    m_blocks.clear();
    m_blockUsed.clear();
    m_current = 0;
    m_fill = 0;
    m_size = 0;
    m_last = nullptr;
    m_table.clear();
}

void DistinctResults::add(QStringView text, qint64 count, int input, qint64 line)
{
    const bool lone = encodeKey(text, m_key);
    add(QByteArrayView(m_key), lone, count, input, line);
}

void DistinctResults::add(QByteArrayView bytes, bool lone, qint64 count, int input, qint64 line)
{
    const auto countOne = [count](char* p) {
        qint64 n;
        std::memcpy(&n, p + sizeof(quint32), sizeof n);
        n += count;
        std::memcpy(p + sizeof(quint32), &n, sizeof n);
    };
    const auto holds = [&](const char* p) __attribute__((always_inline))
    {
        quint32 header;
        std::memcpy(&header, p, sizeof header);
        return qsizetype(header & ~LoneSurrogateFlag) == bytes.size() &&
               sameBytes(p + m_headerBytes, bytes.data(), size_t(bytes.size()));
    };
    // Neighbouring URLs often give the same text: the previous one is tried
    // first, on its hash before its bytes.
    const quint64 hash = TextTable::hash(bytes.data(), bytes.size());
    if (m_last && hash == m_lastHash && holds(m_last)) {
        countOne(m_last);
        return;
    }
    char* found = nullptr;
    const TextTable::Probe probe = m_table.find(hash, [&](qint64 position) {
        char* p = entry(quint32(position));
        if (!holds(p))
            return false;
        found = p;
        return true;
    });
    m_lastHash = hash;
    if (found) {
        countOne(found);
        m_last = found;
        return;
    }
    m_table.insert(probe, hash, store(bytes, lone, count, input, line));
}

QString DistinctResults::Result::text() const
{
    return decodeKey(key);
}

void DistinctResults::Result::appendTo(ResultBytes& out, QByteArrayView after) const
{
    if (loneSurrogate) {
        // Written as the result files write any text: the encoder decides.
        out.append(decodeKey(key), after);
        return;
    }
    out.appendRaw(key);
    out.appendRaw(after);
}

} // namespace hostrake

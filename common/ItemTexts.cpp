#include "ItemTexts.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

namespace hostrake {

namespace {

// The header is the number (length << 1 | wide) in 7-bit groups, low group
// first, with the top bit set on every byte but the last.
int writeHeader(char* out, quint64 value)
{
    int n = 0;
    while (value >= 0x80) {
        out[n++] = char(value | 0x80);
        value >>= 7;
    }
    out[n++] = char(value);
    return n;
}

} // namespace

char16_t TextRef::unit(qsizetype i) const
{
    if (!wide)
        return char16_t(uchar(data[i]));
    char16_t c;
    std::memcpy(&c, data + 2 * i, sizeof c);
    return c;
}

QString TextRef::toString() const
{
    if (!wide)
        return QString::fromLatin1(data, length);
    QString s(length, Qt::Uninitialized);
    std::memcpy(s.data(), data, size_t(length) * 2);
    return s;
}

void TextRef::appendTo(QString& s) const
{
    if (!wide) {
        s.append(QLatin1StringView(data, length));
        return;
    }
    const qsizetype at = s.size();
    s.resize(at + length);
    std::memcpy(s.data() + at, data, size_t(length) * 2);
}

bool TextRef::equals(QStringView text) const
{
    if (text.size() != length)
        return false;
    if (wide)
        return std::memcmp(text.utf16(), data, size_t(length) * 2) == 0;
    const char16_t* t = text.utf16();
    for (qsizetype i = 0; i < length; ++i) {
        if (t[i] != char16_t(uchar(data[i])))
            return false;
    }
    return true;
}

TextRef ItemTexts::refAt(qint64 offset) const
{
    const char* p = m_bytes.constData() + offset;
    quint64 value = 0;
    int shift = 0;
    uchar b;
    do {
        b = uchar(*p++);
        value |= quint64(b & 0x7f) << shift;
        shift += 7;
    } while (b & 0x80);
    return {p, qsizetype(value >> 1), (value & 1) != 0};
}

qsizetype ItemTexts::storedBytesAt(qint64 offset) const
{
    const TextRef r = refAt(offset);
    return (r.data - (m_bytes.constData() + offset)) + r.length * (r.wide ? 2 : 1);
}

void ItemTexts::appendOffset(qint64 offset)
{
    if (!m_wideOffsets && offset > qint64(std::numeric_limits<quint32>::max())) {
        // Past 4 GB of texts: every offset takes eight bytes from now on.
        m_offsets64.reserve(m_offsets32.size() + 1);
        for (quint32 o : std::as_const(m_offsets32))
            m_offsets64.append(o);
        m_offsets32 = QList<quint32>();
        m_wideOffsets = true;
    }
    if (m_wideOffsets)
        m_offsets64.append(offset);
    else
        m_offsets32.append(quint32(offset));
}

void ItemTexts::setOffset(qsizetype i, qint64 offset)
{
    if (m_wideOffsets)
        m_offsets64[i] = offset;
    else
        m_offsets32[i] = quint32(offset);
}

void ItemTexts::append(QStringView text)
{
    const qsizetype n = text.size();
    const char16_t* in = text.utf16();
    char16_t seen = 0;
    for (qsizetype i = 0; i < n; ++i)
        seen |= in[i];
    const bool wide = seen >= 0x100;
    const qint64 start = m_used;
    char* out = room(10 + n * (wide ? 2 : 1));
    out += writeHeader(out, quint64(n) << 1 | (wide ? 1 : 0));
    if (wide) {
        std::memcpy(out, in, size_t(n) * 2);
        out += 2 * n;
    } else {
        for (qsizetype i = 0; i < n; ++i)
            out[i] = char(in[i]);
        out += n;
    }
    m_used = out - m_bytes.constData();
    appendOffset(start);
}

void ItemTexts::appendLatin1(QByteArrayView text)
{
    const qint64 start = m_used;
    char* out = room(10 + text.size());
    out += writeHeader(out, quint64(text.size()) << 1);
    if (!text.isEmpty())
        std::memcpy(out, text.data(), size_t(text.size()));
    m_used = out + text.size() - m_bytes.constData();
    appendOffset(start);
}

// Where the next text goes, with at least `bytes` free behind it. The buffer
// grows by half; a large one is a mapping of its own that the system moves
// without copying, and only the pages written are backed. Not advised onto
// huge pages: moving a buffer of huge pages to a new place doubled its
// resident memory for a moment at every growth.
char* ItemTexts::room(qsizetype bytes)
{
    const qsizetype old = m_bytes.size();
    if (old - m_used < bytes)
        m_bytes.resize(std::max(m_used + bytes, old + old / 2));
    return m_bytes.data() + m_used;
}

void ItemTexts::removeAt(qsizetype i)
{
    m_waste += storedBytes(i);
    if (m_wideOffsets)
        m_offsets64.removeAt(i);
    else
        m_offsets32.removeAt(i);
}

bool ItemTexts::removeMarked(const char* marks)
{
    if (m_wideOffsets)
        return removeMarkedFrom(m_offsets64, marks);
    return removeMarkedFrom(m_offsets32, marks);
}

// Runs of kept items move down with one memmove each. With no holes in the
// buffer yet, a run's texts lie back to back from its first offset to the
// next item's, so the bytes removed are known from the offsets alone and,
// when they outweigh the texts kept, each kept run's bytes move down with
// its offsets in the same pass. Otherwise the bytes of removed items count
// as waste for a later compaction.
template <class Offsets> bool ItemTexts::removeMarkedFrom(Offsets& offsets, const char* marks)
{
    const qsizetype n = offsets.size();
    if (n == 0)
        return false;
    const auto next = [&](qsizetype from, bool marked) {
        if (marked) {
            const auto* at =
                static_cast<const char*>(std::memchr(marks + from, 1, size_t(n - from)));
            return at ? qsizetype(at - marks) : n;
        }
        while (from < n && marks[from])
            ++from;
        return from;
    };
    qsizetype first = next(0, true);
    if (first == n)
        return false;
    auto* w = offsets.data();
    using Offset = std::remove_reference_t<decltype(*w)>;
    const auto* o = w;
    const auto end = [&](qsizetype i) { return i < n ? qint64(o[i]) : m_used; };
    const bool noHoles = m_waste == 0;
    qint64 removedBytes = 0;
    if (noHoles) {
        for (qsizetype i = first; i < n;) {
            const qsizetype kept = next(i, false);
            removedBytes += end(kept) - qint64(o[i]);
            i = next(kept, true);
        }
    }
    const bool compact = noHoles && removedBytes >= 4096 && removedBytes * 2 >= m_used;
    char* bytes = compact ? m_bytes.data() : nullptr;
    qsizetype write = first;
    qint64 byteWrite = compact ? qint64(w[first]) : 0;
    for (qsizetype read = first; read < n;) {
        const qsizetype kept = next(read, false);
        if (!noHoles) {
            for (; read < kept; ++read)
                m_waste += storedBytesAt(qint64(w[read]));
        }
        read = kept;
        const qsizetype stop = next(read, true);
        if (compact && read < stop) {
            const qint64 from = w[read];
            const qint64 length = end(stop) - from;
            std::memmove(bytes + byteWrite, bytes + from, size_t(length));
            for (qsizetype k = read; k < stop; ++k)
                w[write++] = Offset(qint64(w[k]) - from + byteWrite);
            byteWrite += length;
        } else {
            std::memmove(w + write, w + read, size_t(stop - read) * sizeof *w);
            write += stop - read;
        }
        read = stop;
    }
    offsets.resize(write);
    if (noHoles && !compact)
        m_waste = removedBytes;
    if (!compact)
        return false;
    m_used = byteWrite;
    m_bytes.resize(m_used);
    m_bytes.squeeze();
    return true;
}

void ItemTexts::clear()
{
    m_bytes = QByteArray();
    m_offsets32 = QList<quint32>();
    m_offsets64 = QList<qint64>();
    m_wideOffsets = false;
    m_used = 0;
    m_waste = 0;
}

bool ItemTexts::compactIfWasteful()
{
    if (isEmpty()) {
        clear();
        return true;
    }
    if (m_waste < 4096 || m_waste * 2 < m_used)
        return false;
    // Offsets rise with the item number, so each kept text moves down; texts
    // that lie back to back move together.
    char* base = m_bytes.data();
    qint64 write = 0;
    const qsizetype n = size();
    for (qsizetype i = 0; i < n;) {
        const qint64 start = offset(i);
        qint64 end = start + storedBytes(i);
        setOffset(i, write);
        for (++i; i < n && offset(i) == end; ++i) {
            const qsizetype bytes = storedBytesAt(end);
            setOffset(i, write + (end - start));
            end += bytes;
        }
        std::memmove(base + write, base + start, size_t(end - start));
        write += end - start;
    }
    m_bytes.resize(write);
    m_bytes.squeeze();
    m_used = write;
    m_waste = 0;
    return true;
}

} // namespace hostrake

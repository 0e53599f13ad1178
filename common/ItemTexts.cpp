#include "ItemTexts.h"

#include <algorithm>
#include <cstring>
#include <limits>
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

qsizetype ItemTexts::storedBytes(qsizetype i) const
{
    const TextRef r = ref(i);
    return (r.data - (m_bytes.constData() + offset(i))) + r.length * (r.wide ? 2 : 1);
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

void ItemTexts::forget(qsizetype i)
{
    m_waste += storedBytes(i);
}

void ItemTexts::removeAt(qsizetype i)
{
    forget(i);
    if (m_wideOffsets)
        m_offsets64.removeAt(i);
    else
        m_offsets32.removeAt(i);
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
    // Offsets rise with the item number, so each kept text moves down.
    char* base = m_bytes.data();
    qint64 write = 0;
    for (qsizetype i = 0; i < size(); ++i) {
        const qsizetype bytes = storedBytes(i);
        std::memmove(base + write, base + offset(i), size_t(bytes));
        setOffset(i, write);
        write += bytes;
    }
    m_bytes.resize(write);
    m_bytes.squeeze();
    m_used = write;
    m_waste = 0;
    return true;
}

} // namespace hostrake

#include "ItemTexts.h"

#include <algorithm>
#include <cstring>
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

namespace {

// The first entry of a side list for an item at or past `item`.
auto farFrom(const QList<std::pair<qsizetype, qint64>>& far, qsizetype item)
{
    return std::lower_bound(far.begin(), far.end(), item,
                            [](const auto& f, qsizetype i) { return f.first < i; });
}

} // namespace

qint64 ItemOffsets::at(qsizetype i) const
{
    const quint8* steps = m_steps.constData();
    const qsizetype first = i & ~GroupMask;
    qint64 sum = 0;
    for (qsizetype k = i; k > first; --k) {
        if (steps[k] == 0)
            return farAt(k) + sum;
        sum += steps[k];
    }
    return m_bases.at(i >> GroupBits) + sum;
}

qint64 ItemOffsets::farAt(qsizetype i) const
{
    return farFrom(m_far, i)->second;
}

void ItemOffsets::append(qint64 offset)
{
    const qsizetype i = m_steps.size();
    quint8 step = 0;
    if ((i & GroupMask) == 0)
        m_bases.append(offset);
    else if (offset - m_last <= 255)
        step = quint8(offset - m_last);
    else
        m_far.append({i, offset});
    m_steps.append(step);
    m_last = offset;
}

void ItemOffsets::clear()
{
    m_bases = QList<qint64>();
    m_steps = QList<quint8>();
    m_far = QList<std::pair<qsizetype, qint64>>();
    m_last = 0;
}

qint64 ItemOffsets::markedSpans(const char* marks, qsizetype first, qint64 end) const
{
    const qsizetype n = size();
    if (first >= n)
        return 0;
    // Mostly the next item's step; a group's first item and an item in the
    // side list have a step of 0 and are added apart.
    const quint8* steps = m_steps.constData();
    qint64 sum = 0;
    for (qsizetype i = first; i + 1 < n; ++i)
        sum += steps[i + 1] * marks[i];
    for (qsizetype k = (first + 1 + GroupMask) & ~GroupMask; k < n; k += GroupMask + 1) {
        if (marks[k - 1])
            sum += m_bases.at(k >> GroupBits) - at(k - 1);
    }
    for (auto f = farFrom(m_far, first + 1); f != m_far.cend(); ++f) {
        if (marks[f->first - 1])
            sum += f->second - at(f->first - 1);
    }
    if (marks[n - 1])
        sum += end - at(n - 1);
    return sum;
}

ItemOffsets::Reader::Reader(const ItemOffsets& offsets, qsizetype from)
    : m_steps(offsets.m_steps.constData())
    , m_bases(offsets.m_bases.constData())
    , m_far(offsets.m_far.constData() + (farFrom(offsets.m_far, from) - offsets.m_far.cbegin()))
    , m_item(from)
    , m_last(from & GroupMask ? offsets.at(from - 1) : 0)
{
}

ItemOffsets::Writer::Writer(ItemOffsets& offsets, qsizetype from)
    : m_offsets(offsets)
    , m_item(from)
    , m_last(from & GroupMask ? offsets.at(from - 1) : 0)
    , m_steps(offsets.m_steps.data())
    , m_bases(offsets.m_bases.data())
    , m_far(offsets.m_far.cbegin(), farFrom(offsets.m_far, from))
{
}

void ItemOffsets::Writer::finish()
{
    m_offsets.m_steps.resize(m_item);
    m_offsets.m_bases.resize((m_item + GroupMask) >> GroupBits);
    m_offsets.m_far = std::move(m_far);
    m_offsets.m_last = m_item > 0 ? m_offsets.at(m_item - 1) : 0;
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
    m_offsets.append(start);
}

void ItemTexts::appendLatin1(QByteArrayView text)
{
    const qint64 start = m_used;
    char* out = room(10 + text.size());
    out += writeHeader(out, quint64(text.size()) << 1);
    if (!text.isEmpty())
        std::memcpy(out, text.data(), size_t(text.size()));
    m_used = out + text.size() - m_bytes.constData();
    m_offsets.append(start);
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
    const qsizetype n = size();
    ItemOffsets::Writer write(m_offsets, i);
    ItemOffsets::Reader read(m_offsets, i + 1);
    for (qsizetype k = i + 1; k < n; ++k)
        write.put(read.next());
    write.finish();
}

// One pass from the first removed item on. With no holes in the buffer yet,
// an item's bytes run up to the next item's offset, so the bytes removed are
// known from the offsets alone and, when they outweigh the texts kept, each
// run of kept texts moves down with one memmove in the same pass. Otherwise
// the bytes of removed items count as waste for a later compaction.
bool ItemTexts::removeMarked(const char* marks)
{
    const qsizetype n = size();
    if (n == 0)
        return false;
    const auto* at = static_cast<const char*>(std::memchr(marks, 1, size_t(n)));
    if (!at)
        return false;
    const qsizetype first = at - marks;
    const bool noHoles = m_waste == 0;
    const qint64 removedBytes = noHoles ? m_offsets.markedSpans(marks, first, m_used) : 0;
    const bool compact = noHoles && removedBytes >= 4096 && removedBytes * 2 >= m_used;
    char* bytes = compact ? m_bytes.data() : nullptr;
    qint64 shift = 0;     // bytes removed below the current item
    qint64 runStart = -1; // where the run of kept texts being passed starts
    const auto moveRun = [&](qint64 end) {
        if (runStart >= 0)
            std::memmove(bytes + runStart - shift, bytes + runStart, size_t(end - runStart));
        runStart = -1;
    };
    ItemOffsets::Writer write(m_offsets, first);
    ItemOffsets::Reader read(m_offsets, first);
    qint64 o = read.next();
    for (qsizetype i = first; i < n; ++i) {
        const qint64 next = i + 1 < n ? read.next() : m_used;
        if (!marks[i]) {
            if (compact && runStart < 0)
                runStart = o;
            write.put(o - shift);
        } else if (compact) {
            moveRun(o);
            shift += next - o;
        } else if (!noHoles) {
            m_waste += storedBytesAt(o);
        }
        o = next;
    }
    write.finish();
    if (noHoles && !compact)
        m_waste = removedBytes;
    if (!compact)
        return false;
    moveRun(m_used);
    m_used -= shift;
    m_bytes.resize(m_used);
    m_bytes.squeeze();
    return true;
}

void ItemTexts::clear()
{
    m_bytes = QByteArray();
    m_offsets.clear();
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
    qint64 runStart = 0;
    qint64 runEnd = 0;
    const auto moveRun = [&] {
        std::memmove(base + write, base + runStart, size_t(runEnd - runStart));
        write += runEnd - runStart;
    };
    const qsizetype n = size();
    ItemOffsets::Writer offsets(m_offsets, 0);
    ItemOffsets::Reader read(m_offsets, 0);
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 o = read.next();
        if (o != runEnd) {
            moveRun();
            runStart = o;
        }
        offsets.put(write + (o - runStart));
        runEnd = o + storedBytesAt(o);
    }
    moveRun();
    offsets.finish();
    m_bytes.resize(write);
    m_bytes.squeeze();
    m_used = write;
    m_waste = 0;
    return true;
}

} // namespace hostrake

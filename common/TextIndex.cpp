#include "TextIndex.h"

#include "ItemTexts.h"
#include "RuntimeFailure.h"

#include <QHashFunctions>

#include <cstring>

namespace hostrake {

namespace {

constexpr quint64 Empty = 0;
constexpr quint64 Removed = 1;
constexpr int OffsetBits = 40;
constexpr quint64 OffsetMask = (quint64(1) << OffsetBits) - 1;

quint64 seed()
{
    static const quint64 s = quint64(QHashSeed::globalSeed()) * 0x9e3779b97f4a7c15ULL | 1;
    return s;
}

// One hash of the code units, whatever their storage.
struct UnitHash {
    quint64 h = seed();
    void add(char16_t c) { h = (h ^ c) * 0x100000001b3ULL; }
    quint64 result() const
    {
        quint64 x = h ^ (h >> 31);
        x *= 0xd6e8feb86659fd93ULL;
        return x ^ (x >> 32);
    }
};

quint64 hashOf(QStringView text)
{
    UnitHash u;
    const char16_t* units = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i)
        u.add(units[i]);
    return u.result();
}

quint64 hashOf(const TextRef& r)
{
    UnitHash u;
    if (r.wide) {
        for (qsizetype i = 0; i < r.length; ++i)
            u.add(r.unit(i));
    } else {
        for (qsizetype i = 0; i < r.length; ++i)
            u.add(char16_t(uchar(r.data[i])));
    }
    return u.result();
}

quint64 tagOf(quint64 hash)
{
    return hash >> OffsetBits << OffsetBits;
}

} // namespace

void TextIndex::clear()
{
    m_slots = std::vector<quint64>();
    m_used = 0;
    m_removed = 0;
}

void TextIndex::build(const ItemTexts& texts)
{
    size_t slots = 16;
    while (slots / 4 * 3 <= size_t(texts.size()) + 1)
        slots *= 2;
    clear();
    m_slots.assign(slots, Empty);
    for (qsizetype i = 0; i < texts.size(); ++i)
        insert(hashOf(texts.ref(i)), texts.offset(i));
}

void TextIndex::grow(const ItemTexts& texts, size_t slots)
{
    std::vector<quint64> old;
    old.swap(m_slots);
    m_slots.assign(slots, Empty);
    m_used = 0;
    m_removed = 0;
    for (quint64 s : old) {
        if (s > Removed)
            insert(hashOf(texts.refAt(qint64(s & OffsetMask) - 2)), qint64(s & OffsetMask) - 2);
    }
}

void TextIndex::insert(quint64 hash, qint64 offset)
{
    if (quint64(offset) + 2 > OffsetMask)
        throw RuntimeFailure::overflow();
    const size_t mask = m_slots.size() - 1;
    size_t at = size_t(hash) & mask;
    while (m_slots[at] > Removed)
        at = (at + 1) & mask;
    if (m_slots[at] == Removed)
        --m_removed;
    m_slots[at] = tagOf(hash) | (quint64(offset) + 2);
    ++m_used;
}

void TextIndex::add(const ItemTexts& texts, qsizetype item)
{
    if ((m_used + m_removed + 1) * 4 > m_slots.size() * 3)
        // Twice the room when live entries fill more than 3/8 of it, else
        // the same room cleared of removed entries.
        grow(texts, (m_used + 1) * 8 > m_slots.size() * 3 ? m_slots.size() * 2 : m_slots.size());
    insert(hashOf(texts.ref(item)), texts.offset(item));
}

void TextIndex::remove(const ItemTexts& texts, qsizetype item)
{
    const quint64 hash = hashOf(texts.ref(item));
    const quint64 wanted = tagOf(hash) | (quint64(texts.offset(item)) + 2);
    const size_t mask = m_slots.size() - 1;
    for (size_t at = size_t(hash) & mask; m_slots[at] != Empty; at = (at + 1) & mask) {
        if (m_slots[at] == wanted) {
            m_slots[at] = Removed;
            --m_used;
            ++m_removed;
            return;
        }
    }
}

bool TextIndex::contains(const ItemTexts& texts, QStringView text) const
{
    if (m_slots.empty())
        return false;
    const quint64 hash = hashOf(text);
    const quint64 tag = tagOf(hash);
    const size_t mask = m_slots.size() - 1;
    for (size_t at = size_t(hash) & mask; m_slots[at] != Empty; at = (at + 1) & mask) {
        const quint64 s = m_slots[at];
        if (s > Removed && (s & ~OffsetMask) == tag &&
            texts.refAt(qint64(s & OffsetMask) - 2).equals(text))
            return true;
    }
    return false;
}

} // namespace hostrake

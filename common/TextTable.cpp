#include "TextTable.h"

#include "RuntimeFailure.h"

// The hash is compiled in here, so short texts take XXH3's inlined paths.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <sys/random.h>

namespace hostrake {

namespace {

quint64 randomSeed()
{
    quint64 seed = 0;
    auto* p = reinterpret_cast<char*>(&seed);
    for (size_t got = 0; got < sizeof seed;) {
        const ssize_t n = ::getrandom(p + got, sizeof seed - got, 0);
        if (n > 0) {
            got += size_t(n);
        } else if (errno != EINTR) {
            // A kernel without getrandom (before Linux 3.17) cannot run
            // this program's Qt either; say so rather than run unseeded.
            std::perror("getrandom");
            std::abort();
        }
    }
    return seed;
}

} // namespace

quint64 TextTable::hash(const void* bytes, qsizetype size)
{
    static const quint64 seed = randomSeed();
    return XXH3_64bits_withSeed(bytes, size_t(size), seed);
}

TextTable::TextTable(int refBits, size_t slots)
    : m_refBits(refBits)
    , m_refMask((quint64(1) << refBits) - 1)
{
    clear(slots);
}

void TextTable::clear(size_t slots)
{
    if (slots > 0)
        resize(slots);
    else
        std::fill(m_slots.begin(), m_slots.end(), Empty);
    m_used = 0;
    m_removed = 0;
}

void TextTable::resize(size_t slots)
{
    m_slots.assign(slots, Empty);
    m_mask = slots - 1;
    int bits = 0;
    while ((size_t(1) << bits) < slots)
        ++bits;
    m_spread = std::max(0, bits - (64 - m_refBits));
}

void TextTable::put(quint64 tag, qint64 ref)
{
    size_t at = home(tag);
    while (m_slots[at] != Empty)
        at = (at + 1) & m_mask;
    m_slots[at] = tag | quint64(ref + 2);
}

void TextTable::insert(const Probe& probe, quint64 hash, qint64 ref)
{
    if (quint64(ref) + 2 > m_refMask)
        throw RuntimeFailure::overflow();
    if (m_slots[probe.at] == Removed)
        --m_removed;
    m_slots[probe.at] = (hash & ~m_refMask) | quint64(ref + 2);
    ++m_used;
    // Linear probing stays short up to about 70 % full, removed entries
    // included. Twice the room when live entries fill more than 35 % of it,
    // else the same room cleared of removed entries.
    if ((m_used + m_removed) * 10 <= m_slots.size() * 7)
        return;
    std::vector<quint64> old;
    old.swap(m_slots);
    resize(m_used * 20 > old.size() * 7 ? old.size() * 2 : old.size());
    m_removed = 0;
    for (quint64 slot : old) {
        if (slot > Removed)
            put(slot & ~m_refMask, qint64((slot & m_refMask) - 2));
    }
}

void TextTable::insert(quint64 hash, qint64 ref)
{
    insert(find(hash, [](qint64) { return false; }), hash, ref);
}

void TextTable::remove(quint64 hash, qint64 ref)
{
    const quint64 wanted = (hash & ~m_refMask) | quint64(ref + 2);
    for (size_t at = home(hash & ~m_refMask); m_slots[at] != Empty; at = (at + 1) & m_mask) {
        if (m_slots[at] == wanted) {
            m_slots[at] = Removed;
            --m_used;
            ++m_removed;
            return;
        }
    }
}

} // namespace hostrake

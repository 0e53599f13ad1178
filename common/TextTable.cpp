#include "TextTable.h"

#include "RuntimeFailure.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <sys/random.h>

namespace hostrake {

quint64 TextTable::randomSeed()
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
}

void TextTable::resize(size_t slots)
{
    m_slots.assign(slots, Empty);
    m_mask = slots - 1;
    int bits = 0;
    while ((size_t(1) << bits) < slots)
        ++bits;
    m_homeShift = m_refBits - std::max(0, bits - (64 - m_refBits));
}

void TextTable::insert(const Probe& probe, quint64 hash, qint64 ref)
{
    if (quint64(ref) + 1 > m_refMask)
        throw RuntimeFailure::overflow();
    m_slots[probe.at] = (hash & ~m_refMask) | quint64(ref + 1);
    // Linear probing stays short up to about 70 % full.
    if (++m_used * 10 <= m_slots.size() * 7)
        return;
    std::vector<quint64> old;
    old.swap(m_slots);
    resize(old.size() * 2);
    for (quint64 slot : old) {
        if (slot == Empty)
            continue;
        size_t at = home(slot & ~m_refMask);
        while (m_slots[at] != Empty)
            at = (at + 1) & m_mask;
        m_slots[at] = slot;
    }
}

void TextTable::insert(quint64 hash, qint64 ref)
{
    insert(find(hash, [](qint64) { return false; }), hash, ref);
}

void TextTable::remove(quint64 hash, qint64 ref)
{
    const quint64 wanted = (hash & ~m_refMask) | quint64(ref + 1);
    size_t hole = home(hash & ~m_refMask);
    for (; m_slots[hole] != wanted; hole = (hole + 1) & m_mask) {
        if (m_slots[hole] == Empty)
            return;
    }
    // Each later entry of the run that may stand in the hole (the hole lies
    // between its home and its slot) moves there, leaving a hole of its own.
    for (size_t next = (hole + 1) & m_mask; m_slots[next] != Empty; next = (next + 1) & m_mask) {
        const size_t from = home(m_slots[next] & ~m_refMask);
        if (((next - from) & m_mask) >= ((next - hole) & m_mask)) {
            m_slots[hole] = m_slots[next];
            hole = next;
        }
    }
    m_slots[hole] = Empty;
    --m_used;
}

} // namespace hostrake

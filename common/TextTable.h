#pragma once

#include <QtGlobal>

#include <vector>

// The hash is compiled in where it is used: short texts such as host names
// take XXH3's inlined short paths.
#ifndef XXH_INLINE_ALL
#define XXH_INLINE_ALL
#endif
#include <xxhash.h>

namespace hostrake {

// The one table of distinct texts: the result list's duplicate test, the
// batch's distinct results and its parallel chunks all look texts up here.
// Open addressing with linear probing over 64-bit slots; a slot holds a
// reference to an entry (its low refBits) under the top bits of the entry's
// hash. A removal moves the entries after it back, so no slot is left
// marked as removed. The texts themselves stay with the owner, who confirms every hash
// hit by comparing the texts, so colliding texts never answer for each other.
//
// Texts are hashed with XXH3, seeded once per process from the system's
// random source: no list can be crafted to drive its texts into one long
// probe chain. The slot's hash bits also place it, so growing the table
// reads no text again.
class TextTable {
public:
    static constexpr qint64 Missing = -1;

    // The hash of a text given as its bytes, in whatever form the owner
    // stores and compares it.
    static quint64 hash(const void* bytes, qsizetype size)
    {
        static const quint64 seed = randomSeed();
        return XXH3_64bits_withSeed(bytes, size_t(size), seed);
    }

    // refBits: how many bits a reference takes (references from 0 to
    // 2^refBits - 2); slots: the initial room, a power of two.
    explicit TextTable(int refBits, size_t slots = 1024);

    // Where a lookup ended: the reference found (or Missing), and the slot a
    // new entry with that hash goes to.
    struct Probe {
        qint64 ref;
        size_t at;
    };

    // Looks for an entry with this hash that same(ref) accepts.
    template <class Same> Probe find(quint64 hash, Same&& same) const
    {
        const quint64 tag = hash & ~m_refMask;
        for (size_t at = home(tag);; at = (at + 1) & m_mask) {
            const quint64 slot = m_slots[at];
            if (slot == Empty)
                return {Missing, at};
            if ((slot & ~m_refMask) == tag && same(qint64((slot & m_refMask) - 1)))
                return {qint64((slot & m_refMask) - 1), at};
        }
    }

    // Adds an entry where find() said it goes (nothing added in between).
    void insert(const Probe& probe, quint64 hash, qint64 ref);
    // Adds an entry whatever the table holds (a list may hold a text twice).
    void insert(quint64 hash, qint64 ref);
    // Removes the entry with this hash and reference, if there is one.
    void remove(quint64 hash, qint64 ref);
    // Forgets every entry; with slots, resizes to that room first.
    void clear(size_t slots = 0);

    size_t size() const { return m_used; }

private:
    static quint64 randomSeed(); // from the system's random source
    static constexpr quint64 Empty = 0;

    // Where probing for a tag starts. A slot's hash bits are all there is to
    // place it again; past as many slots as they tell apart, the homes are
    // spread evenly over the slots.
    size_t home(quint64 tag) const { return size_t(tag >> m_homeShift) & m_mask; }
    void resize(size_t slots);

    int m_refBits;
    quint64 m_refMask;
    std::vector<quint64> m_slots;
    size_t m_mask = 0;
    int m_homeShift = 0;
    size_t m_used = 0;
};

} // namespace hostrake

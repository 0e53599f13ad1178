#pragma once

#include <QtGlobal>

#include <vector>

namespace hostrake {

// The one table of distinct texts: the result list's duplicate test, the
// batch's distinct results and its parallel chunks all look texts up here.
// Open addressing with linear probing over 64-bit slots; a slot holds a
// reference to an entry (its low refBits) under the top bits of the entry's
// hash. The texts themselves stay with the owner, who confirms every hash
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
    static quint64 hash(const void* bytes, qsizetype size);

    // refBits: how many bits a reference takes (references from 0 to
    // 2^refBits - 3); slots: the initial room, a power of two.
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
        size_t free = size_t(-1);
        for (size_t at = home(tag);; at = (at + 1) & m_mask) {
            const quint64 slot = m_slots[at];
            if (slot == Empty)
                return {Missing, free != size_t(-1) ? free : at};
            if (slot == Removed) {
                if (free == size_t(-1))
                    free = at;
            } else if ((slot & ~m_refMask) == tag && same(qint64((slot & m_refMask) - 2))) {
                return {qint64((slot & m_refMask) - 2), at};
            }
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
    static constexpr quint64 Empty = 0;
    static constexpr quint64 Removed = 1;

    size_t home(quint64 tag) const
    {
        // The slot's hash bits are all there is to place it again; past as
        // many slots as they can tell apart, homes are spread evenly.
        const quint64 bits = tag >> m_refBits;
        return size_t(m_spread > 0 ? bits << m_spread : bits) & m_mask;
    }
    void put(quint64 tag, qint64 ref);
    void resize(size_t slots);

    int m_refBits;
    quint64 m_refMask;
    std::vector<quint64> m_slots;
    size_t m_mask = 0;
    int m_spread = 0;
    size_t m_used = 0;    // live entries
    size_t m_removed = 0; // slots marked by removed entries
};

} // namespace hostrake

#pragma once

#include <QStringView>

#include <vector>

namespace hostrake {

class ItemTexts;
struct TextRef;

// Which texts an ItemTexts holds, for an exact "is this text there?" at any
// size: an open-addressing hash table of the texts' byte offsets. A hash hit
// is always confirmed by comparing the texts code unit by code unit, so
// colliding texts never answer for each other. The hash is seeded per
// process, so crafted inputs cannot be made to collide on every machine.
//
// The table refers to offsets, so it must be rebuilt when the texts are
// compacted.
class TextIndex {
public:
    void build(const ItemTexts& texts);
    void clear();
    bool isBuilt() const { return !m_slots.empty(); }

    void add(const ItemTexts& texts, qsizetype item);
    void remove(const ItemTexts& texts, qsizetype item);
    bool contains(const ItemTexts& texts, QStringView text) const;

private:
    void grow(const ItemTexts& texts, size_t slots);
    void insert(quint64 hash, qint64 offset);

    // Each slot is empty (0), a removed entry (1), or the text's offset plus
    // two in the low 40 bits under the top 24 bits of its hash.
    std::vector<quint64> m_slots;
    size_t m_used = 0;    // live entries
    size_t m_removed = 0; // removed entries still marking their slots
};

} // namespace hostrake

#pragma once

#include "TextTable.h"

#include <QStringView>

#include <vector>

namespace hostrake {

class ItemTexts;

// Which texts an ItemTexts holds, for an exact "is this text there?" at any
// size: the texts' byte offsets in a TextTable, each text hashed in its
// UTF-16 form whatever its storage, so a lookup hashes the asked text as it
// is. The list may hold a text more than once; each item has its own entry.
//
// The table refers to offsets, so it must be rebuilt when the texts are
// compacted.
class TextIndex {
public:
    void build(const ItemTexts& texts);
    void clear();
    bool isBuilt() const { return m_built; }

    void add(const ItemTexts& texts, qsizetype item);
    void remove(const ItemTexts& texts, qsizetype item);
    bool contains(const ItemTexts& texts, QStringView text) const;

private:
    quint64 hashAt(const ItemTexts& texts, qint64 offset);

    // Offsets of up to 2^40 bytes of texts.
    TextTable m_table{40, 16};
    bool m_built = false;
    std::vector<char16_t> m_wide; // a one-byte text widened for hashing
};

} // namespace hostrake

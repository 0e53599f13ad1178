/*
 * Keeps a TextTable of item offsets, keyed by each text's UTF-16 hash. contains() hashes only the
 * asked text and confirms a hit by comparing the text stored at the offset. build() fills the
 * table from every item, while add() and remove() keep it in step one item at a time.
 */
#include "TextIndex.h"

#include "ItemTexts.h"

namespace hostrake {

namespace {

quint64 hashOf(QStringView text)
{
    // The size is in UTF-16 code units, so it is doubled into bytes.
    return TextTable::hash(text.utf16(), text.size() * qsizetype(sizeof(char16_t)));
}

} // namespace

quint64 TextIndex::hashAt(const ItemTexts& texts, qint64 offset)
{
    const TextRef r = texts.refAt(offset);
    if (r.wide)
        return TextTable::hash(r.data, r.length * qsizetype(sizeof(char16_t)));
    // Each byte becomes the code point of the same value in the reused buffer, so a one-byte text
    // hashes like the same text held wide.
    m_wide.resize(size_t(r.length));
    for (qsizetype i = 0; i < r.length; ++i)
        m_wide[size_t(i)] = char16_t(uchar(r.data[i]));
    return hostrake::hashOf(QStringView(m_wide.data(), r.length));
}

void TextIndex::clear()
{
    m_table = TextTable(40, 16);
    m_wide = std::vector<char16_t>();
    m_built = false;
}

void TextIndex::build(const ItemTexts& texts)
{
    // Slots double from 16 until 70 % of them exceeds the item count plus one: for 100 items, 128
    // gives 84 and 256 gives 175, so 256.
    size_t slots = 16;
    while (slots / 10 * 7 <= size_t(texts.size()) + 1)
        slots *= 2;
    m_table.clear(slots);
    m_built = true;
    ItemOffsets::Reader offsets = texts.offsetsFrom(0);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const qint64 offset = offsets.next();
        m_table.insert(hashAt(texts, offset), offset);
    }
}

void TextIndex::add(const ItemTexts& texts, qsizetype item)
{
    const qint64 offset = texts.offset(item);
    m_table.insert(hashAt(texts, offset), offset);
}

void TextIndex::remove(const ItemTexts& texts, qsizetype item)
{
    const qint64 offset = texts.offset(item);
    m_table.remove(hashAt(texts, offset), offset);
}

bool TextIndex::contains(const ItemTexts& texts, QStringView text) const
{
    // Before any build() the answer is false, whatever the texts hold.
    if (!m_built)
        return false;
    return m_table
               .find(hostrake::hashOf(text),
                     [&](qint64 offset) { return texts.refAt(offset).equals(text); })
               .ref != TextTable::Missing;
}

} // namespace hostrake

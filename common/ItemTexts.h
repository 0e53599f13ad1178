#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

namespace hostrake {

// One stored text as it lies in an ItemTexts buffer: `length` code units,
// one byte each when every unit is below U+0100 (Latin-1), else two bytes
// each in the machine's order.
struct TextRef {
    const char* data = nullptr;
    qsizetype length = 0;
    bool wide = false;

    char16_t unit(qsizetype i) const;
    QString toString() const;
    void appendTo(QString& s) const;
    bool equals(QStringView text) const;
};

// Rising byte offsets, one per item, in about a byte and a half each: items
// come in groups of 16; a group keeps its first item's offset whole, every
// other item its distance from the item before it in one byte. An item more
// than 255 bytes past the one before it has 0 there (never a real distance:
// every text takes at least its header byte) and its offset in a side list,
// where such an item takes 16 bytes more.
class ItemOffsets {
public:
    qsizetype size() const { return m_steps.size(); }
    qint64 at(qsizetype i) const;
    void append(qint64 offset);
    void clear();

    // The bytes from each item with marks[i] == 1 (the others hold 0), from
    // item `first` on, to the next item's offset (the last item's to `end`).
    qint64 markedSpans(const char* marks, qsizetype first, qint64 end) const;

    // Reads the offsets in item order from item `from` on, at a constant
    // cost each. It reads the offsets in place, so they must not change
    // meanwhile but through a Writer made before it.
    class Reader {
    public:
        Reader(const ItemOffsets& offsets, qsizetype from);
        qint64 next();

    private:
        const quint8* m_steps;
        const qint64* m_bases;
        const std::pair<qsizetype, qint64>* m_far;
        qsizetype m_item;
        qint64 m_last;
    };

    // Replaces the offsets from item `from` on with those put, in order,
    // then drops the rest at finish(). A Reader may read the old offsets
    // as long as it stays ahead: every item is read before it is written.
    class Writer {
    public:
        Writer(ItemOffsets& offsets, qsizetype from);
        void put(qint64 offset);
        void finish();

    private:
        ItemOffsets& m_offsets;
        qsizetype m_item;
        qint64 m_last;
        quint8* m_steps;
        qint64* m_bases;
        QList<std::pair<qsizetype, qint64>> m_far;
    };

private:
    static constexpr int GroupBits = 4;
    static constexpr qsizetype GroupMask = (1 << GroupBits) - 1;

    qint64 farAt(qsizetype i) const;

    QList<qint64> m_bases;                     // the first offset of each group
    QList<quint8> m_steps;                     // one per item; 0 for a group's first item
    QList<std::pair<qsizetype, qint64>> m_far; // (item, offset), items rising
    qint64 m_last = 0;                         // the last item's offset
};

inline qint64 ItemOffsets::Reader::next()
{
    const qsizetype i = m_item++;
    const quint8 step = m_steps[i];
    if ((i & GroupMask) == 0)
        m_last = m_bases[i >> GroupBits];
    else if (step != 0)
        m_last += step;
    else
        m_last = (m_far++)->second;
    return m_last;
}

inline void ItemOffsets::Writer::put(qint64 offset)
{
    const qsizetype i = m_item++;
    quint8 step = 0;
    if ((i & GroupMask) == 0)
        m_bases[i >> GroupBits] = offset;
    else if (offset - m_last <= 255)
        step = quint8(offset - m_last);
    else
        m_far.append({i, offset});
    m_steps[i] = step;
    m_last = offset;
}

// The texts of a list of items, 0-based, stored compactly: one byte buffer
// holding each text behind a short length header, and one byte offset per
// item (ItemOffsets). Texts of Latin-1 characters take one byte per
// character, any other text two, so a typical URL costs its length plus
// about two and a half bytes.
//
// A copy shares both buffers until either side changes (copy on write), so a
// copy is a cheap snapshot. Removing items leaves their bytes in the buffer
// until the waste outweighs the texts kept; a compaction then closes the
// holes, which moves the offsets of the remaining texts. Offsets rise with the item
// number, always.
class ItemTexts {
public:
    qsizetype size() const { return m_offsets.size(); }
    bool isEmpty() const { return size() == 0; }
    TextRef ref(qsizetype i) const { return refAt(offset(i)); }
    QString at(qsizetype i) const { return ref(i).toString(); }
    // The byte offset of item i's header: fixed until a compaction runs.
    qint64 offset(qsizetype i) const { return m_offsets.at(i); }
    TextRef refAt(qint64 offset) const;
    // Reads the items' offsets in order from item `from` on, at a constant
    // cost each (offset() adds up to 15 steps).
    ItemOffsets::Reader offsetsFrom(qsizetype from) const { return {m_offsets, from}; }
    // The bytes of the buffer in use: texts, headers and removed texts.
    qint64 bufferUsed() const { return m_used; }

    void append(QStringView text);
    // The same for a text of Latin-1 bytes, one per character.
    void appendLatin1(QByteArrayView text);
    void removeAt(qsizetype i);
    // Removes every item i with marks[i] == 1 (the others hold 0) in one
    // pass; the remaining items keep their order. When that leaves more
    // waste than texts, the same pass closes the holes too; true when it did
    // (offsets have changed).
    bool removeMarked(const char* marks);
    void clear();
    // Closes the holes left by removed items when they take more room than
    // the texts kept; true when it did (offsets have changed).
    bool compactIfWasteful();

private:
    char* room(qsizetype bytes);
    qsizetype storedBytes(qsizetype i) const { return storedBytesAt(offset(i)); }
    qsizetype storedBytesAt(qint64 offset) const;

    QByteArray m_bytes; // its size is the capacity; m_used bytes are texts
    qint64 m_used = 0;
    ItemOffsets m_offsets;
    qint64 m_waste = 0;
};

} // namespace hostrake

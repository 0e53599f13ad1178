#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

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

// The texts of a list of items, 0-based, stored compactly: one byte buffer
// holding each text behind a short length header, and one byte offset per
// item. Texts of Latin-1 characters take one byte per character, any other
// text two, so a typical URL costs its length plus about five bytes. Offsets
// take four bytes each while the buffer is below 4 GB, eight beyond.
//
// A copy shares both buffers until either side changes (copy on write), so a
// copy is a cheap snapshot. Removing items leaves their bytes in the buffer
// until the waste outweighs the texts kept; a compaction then closes the
// holes, which moves the offsets of the remaining texts. Offsets rise with the item
// number, always.
class ItemTexts {
public:
    qsizetype size() const { return m_wideOffsets ? m_offsets64.size() : m_offsets32.size(); }
    bool isEmpty() const { return size() == 0; }
    TextRef ref(qsizetype i) const { return refAt(offset(i)); }
    QString at(qsizetype i) const { return ref(i).toString(); }
    // The byte offset of item i's header: fixed until a compaction runs.
    qint64 offset(qsizetype i) const
    {
        return m_wideOffsets ? m_offsets64.at(i) : qint64(m_offsets32.at(i));
    }
    TextRef refAt(qint64 offset) const;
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
    template <class Offsets> bool removeMarkedFrom(Offsets& offsets, const char* marks);
    void appendOffset(qint64 offset);
    void setOffset(qsizetype i, qint64 offset);

    QByteArray m_bytes; // its size is the capacity; m_used bytes are texts
    qint64 m_used = 0;
    // One of the two holds the offsets: the first while they fit in 32 bits.
    QList<quint32> m_offsets32;
    QList<qint64> m_offsets64;
    bool m_wideOffsets = false;
    qint64 m_waste = 0;
};

} // namespace hostrake

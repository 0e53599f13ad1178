#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringEncoder>
#include <QStringView>

namespace hostrake {

// Builds the bytes of the two result file formats in the system's 8-bit
// encoding (UTF-8 on Linux), with no byte-order mark and no quoting:
//  - result text file: each item's text followed by CR LF;
//  - comma-delimited file: each item's text followed by ",", all on one line,
//    then CR LF.
// Items are encoded straight into one buffer that grows geometrically and is
// reused after clear(), so building the bytes of a million items costs no
// allocation per item.
class ResultBytes {
public:
    ResultBytes();

    void append(QStringView text, QByteArrayView after); // text, then the raw bytes after
    void appendRaw(QByteArrayView bytes);                // bytes as they are
    void appendLine(QStringView text);                   // text, CR LF
    void appendField(QStringView text);                  // text, ","
    void appendLineEnd();                                // CR LF

    QByteArrayView bytes() const { return {m_buffer.constData(), m_used}; }
    qsizetype size() const { return m_used; }
    // Empties the buffer but keeps its memory for the next block.
    void clear() { m_used = 0; }

private:
    // Room for `extra` more bytes after the used ones.
    char* room(qsizetype extra);
    void appendEncoded(QStringView text);

    // Stateless: a lone surrogate at the end of one item never combines with
    // the start of the next.
    QStringEncoder m_encoder;
    QByteArray m_buffer; // its size is the capacity; m_used bytes are content
    qsizetype m_used = 0;
};

// The whole content of each format for the given items.
QByteArray TextFileBytes(const QList<QString>& items);
QByteArray CommaDelimitedBytes(const QList<QString>& items);

} // namespace hostrake

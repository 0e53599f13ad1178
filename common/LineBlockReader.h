#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

class QIODevice;

namespace hostrake {

// Reads a text file block by block and cuts it into lines, the way URL list
// files are read everywhere in the product:
//  - the text is cut at every CR and every LF, and every non-empty piece is
//    a line (spaces and tabs stay);
//  - bytes are UTF-8; invalid bytes become U+FFFD, and a character split
//    across two blocks comes out whole;
//  - a UTF-8 byte-order mark is skipped; a UTF-16 byte-order mark switches
//    to UTF-16 of that byte order.
// Only one block of input (plus one unfinished line) is held at a time.
class LineBlockReader {
public:
    static constexpr qint64 DefaultBlockSize = qint64(1) << 20;

    explicit LineBlockReader(QIODevice& device, qint64 blockSize = DefaultBlockSize);

    // Reads the next block and puts its complete lines into lines (cleared
    // first); the views stay valid until the next call. Returns false once
    // the input has ended and every line was handed over. Fails with
    // "Device I/O error" when a read fails.
    // With lineNumbers, also gives each line's number in the file (from 1;
    // CR LF, a lone CR and a lone LF each end one line).
    bool next(QList<QStringView>& lines, QList<qint64>* lineNumbers = nullptr);

    qint64 bytesRead() const { return m_bytesRead; }

private:
    QString decodeBlock(QByteArrayView data, bool atEnd);

    QIODevice& m_device;
    qint64 m_blockSize;
    QByteArray m_block;
    QByteArray m_carry;
    QByteArray m_joined;
    QStringConverter::Encoding m_encoding = QStringConverter::Utf8;
    QStringDecoder m_decoder;
    bool m_started = false;
    bool m_ended = false;
    QString m_text; // the unfinished line of the previous block, then this block
    QString m_tail;
    qint64 m_bytesRead = 0;
    qint64 m_lineNumber = 1;
    bool m_afterCr = false;
};

// Cuts text into its non-empty lines at every CR and every LF.
QStringList CutLines(QStringView text);

} // namespace hostrake

#pragma once

#include "ByteLineReader.h"
#include "LineNumbering.h"

#include <QList>
#include <QString>
#include <QStringView>

class QIODevice;

namespace hostrake {

// Reads a text file block by block and cuts it into lines, the way URL list
// files are read everywhere in the product:
//  - the text is cut at every CR and every LF, and every non-empty piece is
//    a line (spaces and tabs stay; see LineNumbering);
//  - the file's first bytes decide its encoding for the whole file (see
//    FileEncoding); a byte-order mark is skipped;
//  - the cost is linear whatever the line lengths (see ByteLineReader).
class LineBlockReader {
public:
    static constexpr qint64 DefaultBlockSize = ByteLineReader::DefaultBlockSize;

    explicit LineBlockReader(QIODevice& device, qint64 blockSize = DefaultBlockSize);

    // Reads on to the next run of whole lines and puts its lines into lines
    // (cleared first); the views stay valid until the next call. Returns
    // false once the input has ended and every line was handed over. Fails
    // with "Device I/O error" when a read fails (errorString() then gives the
    // system's reason).
    // With lineNumbers, also gives each line's number in the file (from 1;
    // CR LF, a lone CR and a lone LF each end one line).
    bool next(QList<QStringView>& lines, QList<qint64>* lineNumbers = nullptr);
    // The same, except that a run of ASCII bytes only, in any encoding but
    // UTF-16 (ASCII reads alike in all the others), comes as its lines' bytes
    // in asciiLines, with lines left empty: no text is decoded for it, which
    // for a very long line saves memory of twice its length.
    bool next(QList<QStringView>& lines, QList<QByteArrayView>& asciiLines);

    const FileEncoding& encoding() const { return m_bytes.encoding(); }
    QString errorString() const { return m_bytes.errorString(); }

    // Lines longer than ByteLineReader's limit are skipped, not handed out;
    // these tell how many and the number of the first.
    void setMaxLineBytes(qint64 bytes) { m_bytes.setMaxLineBytes(bytes); }
    qint64 maxLineBytes() const { return m_bytes.maxLineBytes(); }
    qint64 longLines() const { return m_longLines; }
    qint64 firstLongLine() const { return m_firstLongLine; }

private:
    bool nextRun(QByteArrayView& run);

    ByteLineReader m_bytes;
    QString m_text; // the lines of the current run, its memory reused
    LineNumbering m_numbering;
    qint64 m_longLines = 0;
    qint64 m_firstLongLine = 0;
};

// Cuts text into its non-empty lines at every CR and every LF.
QStringList CutLines(QStringView text);

} // namespace hostrake

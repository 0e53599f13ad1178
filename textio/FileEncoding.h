#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

namespace hostrake {

// Decides how one text file is decoded, from its first bytes, and decodes it
// by that decision; the decision holds for the whole file:
//  - a UTF-8 byte-order mark, or a UTF-16 one of either byte order;
//  - UTF-16 without a mark, recognised from its zero bytes (URL files are
//    mostly ASCII, so every second byte of the first block is 0);
//  - otherwise the first non-ASCII byte sequence: valid UTF-8 makes the file
//    UTF-8 (later invalid bytes become U+FFFD), invalid UTF-8 makes it
//    Windows-1252. Everything before it is ASCII, which reads alike in both.
// Give the first bytes to start(); decode() then takes the file's bytes in
// pieces (without the mark start() says to skip) and carries split characters.
class FileEncoding {
public:
    enum Kind { Undecided, Utf8, Utf8Bom, Utf16LEBom, Utf16BEBom, Utf16LE, Utf16BE, Windows1252 };

    // Looks at the start of the file (at least 3 bytes unless the file is
    // shorter; atEnd: there are no more). Returns how many leading bytes are
    // a byte-order mark to skip.
    qsizetype start(QByteArrayView head, bool atEnd);

    // Decodes the next piece; atEnd: the last one. Bytes of a character the
    // next piece completes are held back.
    QString decode(QByteArrayView data, bool atEnd);
    // The same into text (replaced), reusing its memory: a reader that
    // decodes piece after piece allocates only when a piece outgrows it.
    void decode(QByteArrayView data, bool atEnd, QString& text);

    // For a UTF-16 file: the next piece as one byte per code unit, each ASCII
    // unit as its byte and every other unit as 0x80, so that lines are cut
    // and plain lines reduced as bytes. Returns true when the piece holds a
    // unit past ASCII (or a carried or odd byte): text is then the piece
    // decoded as decode() decodes it, unit for byte.
    bool decodeNarrow(QByteArrayView data, bool atEnd, QByteArray& bytes, QString& text);

    Kind kind() const { return m_kind; }
    bool isUtf16() const;
    // How many invalid byte sequences became U+FFFD so far.
    qint64 replaced() const { return m_replaced; }

private:
    void append(QByteArrayView data, bool atEnd, QString& text);
    void appendUndecided(QByteArrayView data, bool atEnd, QString& text);
    void choose(Kind kind);

    Kind m_kind = Undecided;
    QStringDecoder m_decoder;
    QByteArray m_carry;
    QByteArray m_joined;
    qint64 m_replaced = 0;
};

// Appends Windows-1252 bytes decoded (the 5 bytes it leaves undefined map to
// the C1 code points of the same value, as Windows does).
void AppendWindows1252(QByteArrayView data, QString& text);

// Narrows count UTF-16 code units (bigEndian: their byte order in units) to
// one byte each: an ASCII unit as itself, any other as 0x80. Returns whether
// every unit was ASCII.
bool NarrowUtf16(const char* units, qsizetype count, bool bigEndian, char* out);

// The length of the leading run of ASCII bytes (below 0x80), eight at a time.
qsizetype AsciiPrefixLength(QByteArrayView data);

} // namespace hostrake

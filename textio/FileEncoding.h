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

// Decodes Windows-1252 bytes (the 5 bytes it leaves undefined map to the C1
// code points of the same value, as Windows does).
QString DecodeWindows1252(QByteArrayView data);
void AppendWindows1252(QByteArrayView data, QString& text);

// The length of the leading run of ASCII bytes (below 0x80), eight at a time.
qsizetype AsciiPrefixLength(QByteArrayView data);

} // namespace hostrake

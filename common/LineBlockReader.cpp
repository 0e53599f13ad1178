#include "LineBlockReader.h"

#include "RuntimeFailure.h"

#include <QIODevice>

namespace hostrake {

namespace {

// How many bytes at the end of data start a UTF-8 character that the next
// block completes. Those bytes are held back and decoded with the next block.
// Anything that could never become a valid character is left to the decoder,
// which turns it into U+FFFD exactly as it would in the middle of a block.
qsizetype incompleteUtf8Tail(QByteArrayView data)
{
    const qsizetype n = data.size();
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const auto b = uchar(data[n - back]);
        if ((b & 0xC0) == 0x80)
            continue; // continuation byte: the lead byte is further back
        qsizetype length = 0;
        if (b >= 0xC2 && b <= 0xDF)
            length = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            length = 3;
        else if (b >= 0xF0 && b <= 0xF4)
            length = 4;
        return length > back ? back : 0;
    }
    return 0;
}

// Calls emit(line, number) for every non-empty piece of text between CRs and
// LFs. Line numbers go on from *lineNumber; a CR LF pair ends one line, also
// when a block boundary falls between its two characters (*afterCr). Without
// unfinishedStart the last piece is a line too; with it, its start is stored
// there instead.
template <class Emit>
void forEachLine(QStringView text, Emit&& emit, qsizetype* unfinishedStart, qint64* lineNumber,
                 bool* afterCr)
{
    const QChar* const begin = text.data();
    const QChar* const end = begin + text.size();
    const QChar* start = begin;
    for (const QChar* p = begin; p != end; ++p) {
        const char16_t u = p->unicode();
        if (u != u'\r' && u != u'\n') {
            *afterCr = false;
            continue;
        }
        if (p != start)
            emit(QStringView(start, p - start), *lineNumber);
        if (u == u'\r' || !*afterCr)
            ++*lineNumber;
        *afterCr = u == u'\r';
        start = p + 1;
    }
    if (unfinishedStart)
        *unfinishedStart = start - begin;
    else if (start != end)
        emit(QStringView(start, end - start), *lineNumber);
}

} // namespace

LineBlockReader::LineBlockReader(QIODevice& device, qint64 blockSize)
    : m_device(device)
    , m_blockSize(qMax<qint64>(blockSize, 1))
    , m_block(m_blockSize, Qt::Uninitialized)
{
}

QString LineBlockReader::decodeBlock(QByteArrayView data, bool atEnd)
{
    if (!m_started) {
        if (data.startsWith("\xEF\xBB\xBF")) {
            data = data.sliced(3);
        } else if (data.startsWith("\xFF\xFE")) {
            m_encoding = QStringConverter::Utf16LE;
            data = data.sliced(2);
        } else if (data.startsWith("\xFE\xFF")) {
            m_encoding = QStringConverter::Utf16BE;
            data = data.sliced(2);
        }
        // Stateless: each block is decoded whole (split characters are
        // carried by hand). ConvertInitialBom: no U+FEFF is dropped silently.
        m_decoder = QStringDecoder(m_encoding, QStringConverter::Flag::Stateless
                                                   | QStringConverter::Flag::ConvertInitialBom);
        m_started = true;
    }
    qsizetype keep = 0;
    if (m_encoding != QStringConverter::Utf8)
        keep = data.size() % 2;
    else if (!atEnd)
        keep = incompleteUtf8Tail(data);
    QString text = m_decoder.decode(data.first(data.size() - keep));
    m_carry = data.last(keep).toByteArray();
    // A lone last byte of a UTF-16 file is half a character.
    if (atEnd && !m_carry.isEmpty()) {
        text.append(QChar::ReplacementCharacter);
        m_carry.clear();
    }
    return text;
}

bool LineBlockReader::next(QList<QStringView>& lines, QList<qint64>* lineNumbers)
{
    lines.clear();
    if (lineNumbers)
        lineNumbers->clear();
    if (m_ended)
        return false;
    for (;;) {
        const qint64 got = m_device.read(m_block.data(), m_blockSize);
        if (got < 0)
            throw RuntimeFailure(FailureNumber::DeviceIOError, QStringLiteral("Device I/O error"));
        m_bytesRead += got;
        const bool atEnd = got == 0;
        QByteArrayView data(m_block.constData(), got);
        if (!m_carry.isEmpty()) {
            m_joined = m_carry + data;
            data = m_joined;
            m_carry.clear();
        }
        // The byte-order mark decides the encoding: wait for three bytes.
        if (!m_started && data.size() < 3 && !atEnd) {
            m_carry = data.toByteArray();
            continue;
        }
        m_text = m_tail + decodeBlock(data, atEnd);
        m_tail.clear();
        qsizetype unfinished = m_text.size();
        forEachLine(
            m_text,
            [&](QStringView line, qint64 number) {
                lines.append(line);
                if (lineNumbers)
                    lineNumbers->append(number);
            },
            atEnd ? nullptr : &unfinished, &m_lineNumber, &m_afterCr);
        if (!atEnd)
            m_tail = m_text.sliced(unfinished);
        m_ended = atEnd;
        return !lines.isEmpty() || !atEnd;
    }
}

QStringList CutLines(QStringView text)
{
    QStringList lines;
    qint64 number = 1;
    bool afterCr = false;
    forEachLine(
        text, [&](QStringView line, qint64) { lines.append(line.toString()); }, nullptr, &number,
        &afterCr);
    return lines;
}

} // namespace hostrake

/*
 * Turns ByteLineReader's runs of whole lines into lines. nextRun drops runs flagged too long but
 * still numbers them. Each next() then decodes the run into the reused m_text and cuts it with the
 * one LineNumbering, so line numbers continue across calls.
 */
#include "LineBlockReader.h"

#include "RuntimeFailure.h"

namespace hostrake {

LineBlockReader::LineBlockReader(QIODevice& device, qint64 blockSize)
    : m_bytes(device, blockSize)
{
}

bool LineBlockReader::nextRun(QByteArrayView& run)
{
    while (m_bytes.next(run)) {
        if (!m_bytes.lineTooLong())
            return true;
        // A skipped line still takes its number, so later lines keep their place in the file; only
        // the first such number is kept.
        const qint64 number = m_numbering.lineWithoutText();
        if (m_longLines++ == 0)
            m_firstLongLine = number;
    }
    // Reached once the byte reader stops, so a read failure is thrown instead of passing for the
    // end of input.
    if (m_bytes.failed())
        throw RuntimeFailure(FailureNumber::DeviceIOError, QStringLiteral("Device I/O error"));
    return false;
}

bool LineBlockReader::next(QList<QStringView>& lines, QList<qint64>* lineNumbers)
{
    lines.clear();
    if (lineNumbers)
        lineNumbers->clear();
    QByteArrayView run;
    if (!nextRun(run))
        return false;
    m_bytes.encoding().decode(run, m_bytes.atEnd(), m_text);
    m_numbering.cut(m_text, [&](QStringView line, qint64 number) {
        lines.append(line);
        if (lineNumbers)
            lineNumbers->append(number);
    });
    return true;
}

bool LineBlockReader::next(QList<QStringView>& lines, QList<QByteArrayView>& asciiLines)
{
    lines.clear();
    asciiLines.clear();
    QByteArrayView run;
    if (!nextRun(run))
        return false;
    // A run ends at a line end, so the decoder holds no bytes of an earlier
    // one and its decision waits for the first byte past ASCII, as before.
    if (m_bytes.encoding().isUtf16() || AsciiPrefixLength(run) < run.size()) {
        m_bytes.encoding().decode(run, m_bytes.atEnd(), m_text);
        m_numbering.cut(m_text, [&](QStringView line, qint64) { lines.append(line); });
    } else {
        m_numbering.cut(run, [&](QByteArrayView line, qint64) { asciiLines.append(line); });
    }
    return true;
}

QStringList CutLines(QStringView text)
{
    QStringList lines;
    LineNumbering().cut(text, [&](QStringView line, qint64) { lines.append(line.toString()); });
    return lines;
}

} // namespace hostrake

/*
 * Turns a device's bytes into lines one block at a time: next() pulls a run of bytes, decodes it
 * onto the held text and hands each cut line, with its number when asked, to the caller.
 */
#include "LineBlockReader.h"

#include "RuntimeFailure.h"

namespace hostrake {

LineBlockReader::LineBlockReader(QIODevice& device, qint64 blockSize)
    : m_bytes(device, blockSize)
{
}

bool LineBlockReader::next(QList<QStringView>& lines, QList<qint64>* lineNumbers)
{
    lines.clear();
    if (lineNumbers)
        lineNumbers->clear();
    QByteArrayView run;
    if (!m_bytes.next(run)) {
        // No further run means the input has ended, unless the byte source reports a failed read.
        if (m_bytes.failed())
            throw RuntimeFailure(FailureNumber::DeviceIOError, QStringLiteral("Device I/O error"));
        return false;
    }
    m_bytes.encoding().decode(run, m_bytes.atEnd(), m_text);
    m_numbering.cut(m_text, [&](QStringView line, qint64 number) {
        lines.append(line);
        if (lineNumbers)
            lineNumbers->append(number);
    });
    return true;
}

QStringList CutLines(QStringView text)
{
    QStringList lines;
    LineNumbering().cut(text, [&](QStringView line, qint64) { lines.append(line.toString()); });
    return lines;
}

} // namespace hostrake

#include "LineBlockReader.h"

#include "RuntimeFailure.h"

namespace hostrake {

namespace {

// Calls emit(line, number) for every non-empty piece of text between CRs and
// LFs. Line numbers go on from *lineNumber; a CR LF pair ends one line, also
// when the text arrives in pieces between its two characters (*afterCr). The
// last piece is a line too.
template <class Emit>
void forEachLine(QStringView text, Emit&& emit, qint64* lineNumber, bool* afterCr)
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
    if (start != end)
        emit(QStringView(start, end - start), *lineNumber);
}

} // namespace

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
        if (m_bytes.failed())
            throw RuntimeFailure(FailureNumber::DeviceIOError, QStringLiteral("Device I/O error"));
        return false;
    }
    m_text = m_bytes.encoding().decode(run, m_bytes.atEnd());
    forEachLine(
        m_text,
        [&](QStringView line, qint64 number) {
            lines.append(line);
            if (lineNumbers)
                lineNumbers->append(number);
        },
        &m_lineNumber, &m_afterCr);
    return true;
}

QStringList CutLines(QStringView text)
{
    QStringList lines;
    qint64 number = 1;
    bool afterCr = false;
    forEachLine(
        text, [&](QStringView line, qint64) { lines.append(line.toString()); }, &number, &afterCr);
    return lines;
}

} // namespace hostrake

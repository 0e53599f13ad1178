#include "ByteLineReader.h"

#include "LineNumbering.h"
#include "ReadyBytes.h"

#include <QIODevice>

#include <cstring>

namespace hostrake {

namespace {

// Enough of the file's start to recognise UTF-16 without a mark.
constexpr qsizetype HeadBytes = 4096;

} // namespace

ByteLineReader::ByteLineReader(QIODevice& device, qint64 blockSize)
    : m_device(device)
    , m_blockSize(qBound<qint64>(1, blockSize, DefaultMaxLineBytes))
{
}

void ByteLineReader::setMaxLineBytes(qint64 bytes)
{
    m_maxLine = qMax(bytes, MinMaxLineBytes);
    m_blockSize = qMin(m_blockSize, m_maxLine);
}

// Reads one block after the bytes held; false at the end of the input or on
// a failed read. The unfinished bytes move to the front first, and the buffer
// doubles when they fill it; it grows in place (see HugeBuffer), so a long
// line is read straight into where it stays and each byte is moved a
// constant number of times. When the device knows its size the buffer never
// grows past what is left of it.
bool ByteLineReader::fill()
{
    if (m_begin > 0) {
        const qsizetype held = m_end - m_begin;
        std::memmove(m_buffer.data(), m_buffer.constData() + m_begin, size_t(held));
        m_scan -= m_begin;
        m_begin = 0;
        m_end = held;
    }
    // A device of unknown size (a pipe, or a file that reports 0) is read in
    // whole blocks.
    const qint64 left = m_device.isSequential() ? 0 : m_device.size() - m_device.pos();
    const qint64 wanted = left > 0 ? qMin(left, m_blockSize) : m_blockSize;
    if (m_buffer.size() - m_end < wanted) {
        qint64 size = qMax(qint64(m_buffer.size()) * 2, qint64(m_end) + wanted);
        if (left > 0)
            size = qMin(size, m_end + left);
        // No more than a line at the limit and the reads around it need.
        size = qMin(size, qMax(qint64(m_end) + wanted, m_maxLine + 2 * m_blockSize));
        m_buffer.grow(qsizetype(size));
    }
    const qint64 got = m_reportWaits && m_device.isSequential()
                           ? readReady(m_buffer.data() + m_end, wanted)
                           : m_device.read(m_buffer.data() + m_end, wanted);
    if (got < 0) {
        m_failed = true;
        m_error = m_device.errorString();
        return false;
    }
    m_end += got;
    if (got > 0)
        m_waitTold = false;
    return got > 0;
}

// Reads up to wanted bytes but waits only while none has come: a device
// such as QFile keeps reading a pipe until it has all it was asked for.
qint64 ByteLineReader::readReady(char* to, qint64 wanted)
{
    qint64 total = 0;
    while (total < wanted) {
        const qint64 ready = ReadyBytes(m_device);
        // A decompressing device that has handed out its decoded blocks
        // cannot tell (-1) while it decodes the next: that, too, would wait.
        if (ready <= 0 && total > 0)
            break;
        // With nothing ready, one byte waits for the writer; what came with
        // it is read next.
        const qint64 ask = ready < 0 ? wanted - total : qBound<qint64>(1, ready, wanted - total);
        const qint64 got = m_device.read(to + total, ask);
        if (got < 0)
            return total > 0 ? total : -1; // the next read fails again
        if (got == 0 || ready < 0)
            return total + got;
        total += got;
    }
    return total;
}

bool ByteLineReader::readWouldWait() const
{
    return m_reportWaits && !m_waitTold && m_device.isSequential() && ReadyBytes(m_device) == 0;
}

// Tells the caller, once, that the next read would wait.
bool ByteLineReader::reportWait()
{
    if (!readWouldWait())
        return false;
    const qint64 since = m_lastWait.isValid() ? m_lastWait.elapsed() : MinWaitGapMs;
    if (since < MinWaitGapMs && WaitReady(m_device, int(MinWaitGapMs - since)))
        return false;
    m_lastWait.start();
    m_waitTold = m_waiting = true;
    return true;
}

// The end (one past) of the last complete line in [m_begin, m_end), or -1.
// A CR as the very last byte may be the first half of a CR LF pair, so it
// ends no line until the next byte is known.
qsizetype ByteLineReader::lastLineEnd() const
{
    const char* const data = m_buffer.constData();
    if (!m_encoding.isUtf16()) {
        qsizetype i = m_end;
        if (i > m_scan && data[i - 1] == '\r')
            --i;
        if (i <= m_scan)
            return -1;
        const char* const last = FindLastLineEnd(data + m_scan, data + i);
        return last ? last - data : -1;
    }
    // UTF-16: whole code units from m_begin, which is always on a unit.
    const bool littleEndian =
        m_encoding.kind() == FileEncoding::Utf16LE || m_encoding.kind() == FileEncoding::Utf16LEBom;
    auto unit = [&](qsizetype at) {
        const auto a = uchar(data[at]), b = uchar(data[at + 1]);
        return littleEndian ? char16_t(a | b << 8) : char16_t(a << 8 | b);
    };
    qsizetype i = m_begin + (m_end - m_begin) / 2 * 2;
    const qsizetype stop = m_begin + (qMax(m_scan, m_begin) - m_begin) / 2 * 2;
    if (i > stop && unit(i - 2) == u'\r')
        i -= 2;
    for (; i > stop; i -= 2) {
        if (IsLineEnd(unit(i - 2)))
            return i;
    }
    return -1;
}

// The first CR or LF at or after from (a unit in UTF-16), or -1.
qsizetype ByteLineReader::firstLineEnd(qsizetype from) const
{
    const char* const data = m_buffer.constData();
    if (!m_encoding.isUtf16()) {
        for (qsizetype i = from; i < m_end; ++i) {
            if (data[i] == '\n' || data[i] == '\r')
                return i;
        }
        return -1;
    }
    const bool littleEndian =
        m_encoding.kind() == FileEncoding::Utf16LE || m_encoding.kind() == FileEncoding::Utf16LEBom;
    for (qsizetype i = m_begin + (qMax(from, m_begin) - m_begin + 1) / 2 * 2; i + 1 < m_end;
         i += 2) {
        const char16_t u = littleEndian ? char16_t(uchar(data[i]) | uchar(data[i + 1]) << 8)
                                        : char16_t(uchar(data[i]) << 8 | uchar(data[i + 1]));
        if (u == u'\n' || u == u'\r')
            return i;
    }
    return -1;
}

// Drops the held bytes of a line too long, up to its line end if that has
// been read; false while the end is still to come.
bool ByteLineReader::skipLongLine()
{
    const qsizetype end = firstLineEnd(m_begin);
    if (end >= 0) {
        m_begin = m_scan = end;
        m_skipping = false;
        return true;
    }
    // All of it goes but an odd byte of UTF-16, half of the next unit; the
    // memory the line took goes back too.
    const bool odd = m_encoding.isUtf16() && (m_end - m_begin) % 2 != 0;
    const char last = odd ? m_buffer.constData()[m_end - 1] : 0;
    if (m_buffer.size() > 4 * m_blockSize) {
        m_buffer.release();
        m_buffer.grow(qsizetype(m_blockSize) + 1);
        m_end = odd ? 1 : 0;
        if (odd)
            m_buffer.data()[0] = last;
    }
    m_begin = m_scan = m_end - (odd ? 1 : 0);
    return false;
}

bool ByteLineReader::next(QByteArrayView& wholeLines)
{
    wholeLines = {};
    m_tooLong = m_waiting = false;
    if (m_ended && m_begin == m_end)
        return false;
    if (!m_started) {
        bool more = true;
        while (m_end < HeadBytes) {
            // Input that stops before the head is full is decided on what
            // came once a line has ended, when the decision is as good as
            // made: a byte-order mark, or no NUL byte at all (text without a
            // mark is UTF-16 for its zero bytes, which a short head of
            // UTF-16 holds but one of 8-bit text does not). Otherwise only
            // the wait is told.
            if (readWouldWait()) {
                const char* const data = m_buffer.constData();
                const QByteArrayView head(data, m_end);
                if (m_end > 0 && FindLastLineEnd(data, data + m_end) &&
                    (head.startsWith("\xEF\xBB\xBF") || head.startsWith("\xFF\xFE") ||
                     head.startsWith("\xFE\xFF") || !std::memchr(data, 0, size_t(m_end))))
                    break;
                m_waitTold = m_waiting = true;
                return true;
            }
            if (!(more = fill()))
                break;
        }
        m_ended = !m_failed && !more;
        m_begin = m_scan = m_encoding.start(QByteArrayView(m_buffer.constData(), m_end), m_ended);
        m_started = true;
    }
    // Reports the line that starts at m_begin as too long.
    auto tooLong = [this] {
        m_tooLong = m_skipping = true;
        skipLongLine();
        return true;
    };
    for (;;) {
        if (m_skipping && !skipLongLine()) {
            if (m_ended)
                return false;
            if (reportWait())
                return true;
            if (!fill()) {
                if (m_failed)
                    return false;
                m_ended = true;
            }
            return true; // nothing to hand out: the caller may yield meanwhile
        }
        // Reads are no larger than the limit, so only a line that spans
        // reads can pass it: the first one held, whose bytes before m_scan
        // hold no line end.
        if (m_end - m_begin > m_maxLine) {
            const qsizetype first = firstLineEnd(qMax(m_scan, m_begin));
            if (first < 0 || first - m_begin > m_maxLine)
                return tooLong();
        }
        if (m_ended) {
            wholeLines = QByteArrayView(m_buffer.constData() + m_begin, m_end - m_begin);
            m_begin = m_end;
            return !wholeLines.isEmpty();
        }
        // After a failed read, the whole lines read before it are still
        // handed out; the unfinished one is dropped.
        const qsizetype end = lastLineEnd();
        if (end >= 0) {
            wholeLines = QByteArrayView(m_buffer.constData() + m_begin, end - m_begin);
            m_begin = end;
            m_scan = qMax(end, m_end - (m_encoding.isUtf16() ? 3 : 1));
            return true;
        }
        if (m_failed)
            return false;
        // No line end yet: the held bytes need not be searched again, except
        // a last CR (or the last unit of UTF-16) whose successor is unknown.
        m_scan = qMax(m_begin, m_end - (m_encoding.isUtf16() ? 3 : 1));
        if (reportWait()) {
            // Before a wait a last CR ends its line: an LF after it starts
            // the next run and ends no line of its own (see LineNumbering).
            if (!m_encoding.isUtf16() && m_end > m_begin &&
                m_buffer.constData()[m_end - 1] == '\r') {
                wholeLines = QByteArrayView(m_buffer.constData() + m_begin, m_end - m_begin);
                m_begin = m_scan = m_end;
            }
            return true;
        }
        if (!fill() && !m_failed)
            m_ended = true;
    }
}
} // namespace hostrake

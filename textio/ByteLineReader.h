#pragma once

#include "FileEncoding.h"
#include "HugeBuffer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QString>

class QIODevice;

namespace hostrake {

// Reads a text file block by block and hands it out as runs of whole lines,
// still as the file's bytes. A run ends just after a line end (CR, LF or a
// CR LF pair, never between the two) or at the end of the input, so every run
// decodes on its own. In a UTF-16 file lines end at the CR and LF code units.
//
// The cost is linear whatever the line lengths: the search for a line end
// resumes where it stopped, and an unfinished line stays in one buffer that
// doubles as it grows, so memory is a small multiple of the longest line.
//
// The first bytes decide the file's encoding (see FileEncoding); a
// byte-order mark is not part of any run.
class ByteLineReader {
public:
    static constexpr qint64 DefaultBlockSize = qint64(1) << 20;

    explicit ByteLineReader(QIODevice& device, qint64 blockSize = DefaultBlockSize);

    // Gives the next run (valid until the next call). Returns false once the
    // input has ended and every byte was handed out, or when a read failed.
    // When it returns true with lineTooLong() set, the run is empty and the
    // line that starts here is longer than maxLineBytes(): its bytes are
    // dropped as they come (with empty runs after each read, so a caller may
    // yield), and the run after them starts with its line end.
    bool next(QByteArrayView& wholeLines);

    // Lines longer than this many bytes (CR and LF excluded) are reported and
    // skipped, so that memory stays bounded on endless input such as
    // /dev/zero. Reads are made no larger, so that a line within one read
    // cannot pass unseen.
    static constexpr qint64 DefaultMaxLineBytes = qint64(1) << 30;
    static constexpr qint64 MinMaxLineBytes = 4096;
    void setMaxLineBytes(qint64 bytes);
    qint64 maxLineBytes() const { return m_maxLine; }
    bool lineTooLong() const { return m_tooLong; }

    // Input that arrives while it is read (a pipe, a terminal): with waits
    // reported, a read takes only the bytes ready (see ReadyBytes). When the
    // next read would wait, next() first hands out the whole lines held, then
    // once a run with waiting() set (empty, or the line a last CR ends), so
    // that the caller can write what it has before next() waits. An
    // unfinished line is still held until its end or the end of the input.
    // A wait less than MinWaitGapMs after the last is told only when the
    // writer has not caught up by then: a writer that falls behind for a
    // moment (on a busy machine) does not cost a write each time.
    static constexpr int MinWaitGapMs = 250;
    void setReportWaits(bool on) { m_reportWaits = on; }
    // The run last handed out is followed by a wait for more input.
    bool waiting() const { return m_waiting; }

    // True once the run last handed out is the last of the input.
    bool atEnd() const { return m_ended; }
    // A read failed; errorString() is the system's reason.
    bool failed() const { return m_failed; }
    QString errorString() const { return m_error; }

    FileEncoding& encoding() { return m_encoding; }
    const FileEncoding& encoding() const { return m_encoding; }

private:
    bool fill();
    qint64 readReady(char* to, qint64 wanted);
    bool readWouldWait() const;
    bool reportWait();
    qsizetype lastLineEnd() const;
    qsizetype firstLineEnd(qsizetype from) const;
    bool skipLongLine();

    QIODevice& m_device;
    qint64 m_blockSize;
    HugeBuffer m_buffer;
    qsizetype m_begin = 0; // the first byte not yet handed out
    qsizetype m_end = 0;   // the end of the bytes read
    qsizetype m_scan = 0;  // bytes before this hold no line end past m_begin
    FileEncoding m_encoding;
    bool m_started = false;
    bool m_ended = false;
    bool m_failed = false;
    qint64 m_maxLine = DefaultMaxLineBytes;
    bool m_tooLong = false;  // the last call reported a line too long
    bool m_skipping = false; // dropping the bytes of such a line
    bool m_reportWaits = false;
    bool m_waitTold = false; // no byte came since the last wait was reported
    bool m_waiting = false;
    QElapsedTimer m_lastWait; // since the last wait told
    QString m_error;
};

} // namespace hostrake

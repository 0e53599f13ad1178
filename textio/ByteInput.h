#pragma once

#include "ByteLineReader.h"
#include "LineNumbering.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <type_traits>
#include <vector>

class QIODevice;

namespace hostrake {

// Hands out the lines of a URL list file as the window's reader cuts them
// (at every CR and every LF, non-empty pieces only; CR LF, a lone CR and a
// lone LF each end one line for the line numbers), reading through
// ByteLineReader. A line of ASCII bytes only is handed out as those bytes;
// any other line is decoded by the file's encoding, as the window decodes it.
// A UTF-16 file is read the same way: a line of ASCII code units only is
// handed out narrowed to bytes.
class ByteInput {
public:
    static constexpr qint64 DefaultBlockSize = ByteLineReader::DefaultBlockSize;

    struct Line {
        QByteArrayView ascii; // the line's bytes, when they are all ASCII
        QStringView text;     // otherwise the decoded line
        qint64 number;        // from 1
        bool tooLong;         // longer than maxLineBytes: no bytes, no text
    };

    // A line past ASCII of a run, decoded.
    struct DecodedLine {
        qsizetype at;     // the line's offset in the run's bytes
        qsizetype textAt; // its text's offset in the run's texts
        qsizetype size;
    };
    // A run of whole lines that only LF ends.
    struct Run {
        QByteArrayView bytes;
        qint64 firstNumber; // of its first line, empty or not
        QStringView texts;  // the decoded lines, one after the other
        const std::vector<DecodedLine>& decoded;
    };

    explicit ByteInput(QIODevice& device, qint64 blockSize = DefaultBlockSize);

    // Reads the next run of whole lines and calls visit(const Line&) for each
    // of its lines; the views last until visit returns. Returns false once the
    // input has ended. Fails with "Device I/O error" when a read fails
    // (errorString() then gives the system's reason).
    //
    // takeRun, when given, takes every run that only LF ends instead, as
    // takeRun(const Run&), with its lines past ASCII decoded in file order.
    template <class Visit, class TakeRun = std::nullptr_t>
    bool next(Visit&& visit, TakeRun&& takeRun = nullptr)
    {
        QByteArrayView run;
        if (!fill(run))
            return false;
        if (m_bytes.lineTooLong()) {
            visit(Line{{}, {}, m_numbering.lineWithoutText() + m_skipped, true});
            return true;
        }
        if (run.isEmpty() && m_bytes.waiting())
            return true;
        if constexpr (!std::is_same_v<std::decay_t<TakeRun>, std::nullptr_t>) {
            if (!m_numbering.afterCr()) {
                const LineEndCount count = CountLineEnds(run, &m_highAt);
                if (!count.hasCr) {
                    decodeRun(run);
                    takeRun(Run{run, m_numbering.number() + m_skipped, m_runTexts, m_runDecoded});
                    m_skipped += count.lineEnds;
                    return true;
                }
            }
        }
        m_numbering.cut(run, [&](QByteArrayView bytes, qint64 number, bool ascii) {
            Line line{{}, {}, number + m_skipped, false};
            if (ascii)
                line.ascii = bytes;
            else
                line.text = textOf(run, bytes);
            visit(line);
        });
        return true;
    }

    const FileEncoding& encoding() const { return m_bytes.encoding(); }
    QString errorString() const { return m_bytes.errorString(); }
    // See ByteLineReader.
    void setMaxLineBytes(qint64 bytes) { m_bytes.setMaxLineBytes(bytes); }
    // When the reader of the lines needs only the first cut(line) bytes of
    // each (cut gets the line's bytes, or for UTF-16 its narrowed units), a
    // line past ASCII is handed out decoded that far only. The encoding's
    // decision and its count of replaced sequences stay those of whole lines.
    using LineCut = qsizetype (*)(QByteArrayView line);
    void setLineCut(LineCut cut) { m_cut = cut; }
    // See ByteLineReader: with waits reported, next() returns before the
    // input would wait, waiting() set, once the lines held were visited.
    void setReportWaits(bool on) { m_bytes.setReportWaits(on); }
    bool waiting() const { return m_bytes.waiting(); }

private:
    // Decodes the lines past ASCII of a run that CountLineEnds filled
    // m_highAt for.
    void decodeRun(QByteArrayView run);
    bool fill(QByteArrayView& run);
    // The text of a line past ASCII of run.
    QStringView textOf(QByteArrayView run, QByteArrayView line);

    ByteLineReader m_bytes;
    QString m_decoded; // the last non-ASCII line
    // A UTF-16 run as one byte per code unit (see FileEncoding::decodeNarrow),
    // and when it holds units past ASCII, its text.
    QByteArray m_narrowed;
    QString m_wideRun;
    QString m_runTexts; // the decoded lines of a run taken whole
    std::vector<DecodedLine> m_runDecoded;
    std::vector<qsizetype> m_highAt; // the run's stretches with bytes past ASCII
    LineNumbering m_numbering;
    LineCut m_cut = nullptr;
    qint64 m_skipped = 0; // lines of runs taken whole, past m_numbering's count
};

} // namespace hostrake

#pragma once

#include "ByteLineReader.h"
#include "LineNumbering.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class QIODevice;

namespace hostrake {

// Hands out the lines of a URL list file as the window's reader cuts them
// (at every CR and every LF, non-empty pieces only; CR LF, a lone CR and a
// lone LF each end one line for the line numbers), reading through
// ByteLineReader. A line of ASCII bytes only is handed out as those bytes;
// any other line is decoded by the file's encoding, as the window decodes it.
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
            m_numbering.text();
            visit(Line{{}, {}, m_numbering.number() + m_skipped, true});
            m_afterCr = false;
            return true;
        }
        if (m_bytes.encoding().isUtf16()) {
            cutText(visit);
            return true;
        }
        if constexpr (!std::is_same_v<std::decay_t<TakeRun>, std::nullptr_t>) {
            if (!m_afterCr) {
                const RunScan scan = scanRun(run);
                if (!scan.hasCr) {
                    decodeRun(run, scan.hasHigh);
                    takeRun(Run{run, m_numbering.number() + m_skipped, m_runTexts, m_runDecoded});
                    m_skipped += scan.lineEnds;
                    return true;
                }
            }
        }
        Line line{{}, {}, 0, false};
        const char* p = run.data();
        const char* const end = p + run.size();
        while (p != end) {
            bool ascii = true;
            const char* const t = lineEnd(p, end, ascii);
            if (t != p) {
                m_numbering.text();
                line.number = m_numbering.number() + m_skipped;
                const QByteArrayView bytes(p, t - p);
                if (ascii) {
                    line.ascii = bytes;
                    line.text = {};
                } else {
                    line.ascii = {};
                    m_bytes.encoding().decode(bytes, true, m_decoded);
                    line.text = m_decoded;
                }
                visit(line);
            }
            if (t == end)
                break;
            m_numbering.lineEnd(uchar(*t));
            p = t + 1;
        }
        m_afterCr = !run.isEmpty() && run.back() == '\r';
        return true;
    }

    // The first CR or LF from p on (end when there is none); ascii is cleared
    // when a byte before it is 0x80 or more. One pass does both.
    static const char* lineEnd(const char* p, const char* end, bool& ascii)
    {
        unsigned high = 0;
#if defined(__SSE2__)
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        for (; end - p >= 16; p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const unsigned ends = unsigned(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
            const unsigned bits = unsigned(_mm_movemask_epi8(v));
            if (ends != 0) {
                high |= bits & ((1u << __builtin_ctz(ends)) - 1);
                ascii = ascii && high == 0;
                return p + __builtin_ctz(ends);
            }
            high |= bits;
        }
#endif
        for (; p != end && *p != '\n' && *p != '\r'; ++p)
            high |= uchar(*p) & 0x80u;
        ascii = ascii && high == 0;
        return p;
    }

    const FileEncoding& encoding() const { return m_bytes.encoding(); }
    QString errorString() const { return m_bytes.errorString(); }
    // See ByteLineReader.
    void setMaxLineBytes(qint64 bytes)
    {
        m_bytes.setMaxLineBytes(bytes);
    }

private:
    // Whether a run has a CR (then nothing else is told) and a byte of 0x80
    // or more, and how many LFs it holds.
    struct RunScan {
        bool hasCr;
        bool hasHigh;
        qint64 lineEnds;
    };
    static RunScan scanRun(QByteArrayView run);
    void decodeRun(QByteArrayView run, bool hasHigh);
    bool fill(QByteArrayView& run);
    template <class Visit> void cutText(Visit& visit)
    {
        m_numbering.cut(m_decoded, [&](QStringView text, qint64 number) {
            visit(Line{{}, text, number, false});
        });
    }

    ByteLineReader m_bytes;
    QString m_decoded;  // the last non-ASCII line, or a UTF-16 run
    QString m_runTexts; // the decoded lines of a run taken whole
    std::vector<DecodedLine> m_runDecoded;
    LineNumbering m_numbering;
    qint64 m_skipped = 0;   // lines of runs taken whole, past m_numbering's count
    bool m_afterCr = false; // the last run ended with a CR
};

} // namespace hostrake

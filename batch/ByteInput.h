#pragma once

#include "ByteLineReader.h"
#include "LineNumbering.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstring>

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
    };

    explicit ByteInput(QIODevice& device, qint64 blockSize = DefaultBlockSize);

    // Reads the next run of whole lines and calls visit(const Line&) for each
    // of its lines; the views last until visit returns. Returns false once the
    // input has ended. Fails with "Device I/O error" when a read fails
    // (errorString() then gives the system's reason).
    template <class Visit> bool next(Visit&& visit)
    {
        QByteArrayView run;
        if (!fill(run))
            return false;
        if (m_bytes.encoding().isUtf16()) {
            cutText(visit);
            return true;
        }
        Line line{{}, {}, 0};
        const char* p = run.data();
        const char* const end = p + run.size();
        m_nextCr = m_nextLf = nullptr;
        while (p != end) {
            const char* const t = terminator(p, end);
            if (t != p) {
                m_numbering.text();
                line.number = m_numbering.number();
                const QByteArrayView bytes(p, t - p);
                if (isAscii(bytes)) {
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
        return true;
    }

    const FileEncoding& encoding() const { return m_bytes.encoding(); }
    QString errorString() const { return m_bytes.errorString(); }

private:
    bool fill(QByteArrayView& run);
    const char* terminator(const char* p, const char* end);
    static bool isAscii(QByteArrayView bytes);
    template <class Visit> void cutText(Visit& visit)
    {
        m_numbering.cut(m_decoded, [&](QStringView text, qint64 number) {
            visit(Line{{}, text, number});
        });
    }

    ByteLineReader m_bytes;
    QString m_decoded;              // the last non-ASCII line, or a UTF-16 run
    const char* m_nextCr = nullptr; // cached searches in the current run
    const char* m_nextLf = nullptr;
    LineNumbering m_numbering;
};

} // namespace hostrake

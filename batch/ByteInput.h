#pragma once

#include "FileEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

class QIODevice;

namespace hostrake {

// Reads a URL list file block by block and hands out its lines, cut at every
// CR and every LF (non-empty pieces only; CR LF, a lone CR and a lone LF each
// end one line for the line numbers). A line of ASCII bytes only is handed
// out as those bytes; any other line is decoded from UTF-8. A byte-order mark
// is skipped; a UTF-16 one makes every line UTF-16 of that byte order.
// Holds one block plus one unfinished line.
class ByteInput {
public:
    static constexpr qint64 DefaultBlockSize = qint64(1) << 20;

    struct Line {
        QByteArrayView ascii; // the line's bytes, when they are all ASCII
        QStringView text;     // otherwise the decoded line
        qint64 number;        // from 1
    };

    explicit ByteInput(QIODevice& device, qint64 blockSize = DefaultBlockSize);

    // Reads the next block and calls visit(const Line&) for each of its
    // complete lines; the views last until visit returns. Returns false once
    // the input has ended. Fails with "Device I/O error" when a read fails.
    template <class Visit> bool next(Visit&& visit)
    {
        if (!fill())
            return false;
        if (m_utf16) {
            cutText(visit);
            return true;
        }
        Line line{{}, {}, 0};
        const char* p = m_buffer.constData();
        const char* const end = p + m_size;
        const char* t;
        while ((t = terminator(p, end)) != end || (m_atEnd && p != end)) {
            if (t != p) {
                m_afterCr = false;
                line.number = m_lineNumber;
                const QByteArrayView bytes(p, t - p);
                if (isAscii(bytes)) {
                    line.ascii = bytes;
                    line.text = {};
                } else {
                    line.ascii = {};
                    line.text = decodeLine(bytes);
                }
                visit(line);
            }
            if (t == end)
                break;
            countEnd(*t);
            p = t + 1;
        }
        keepFrom(p - m_buffer.constData());
        return true;
    }

private:
    bool fill();
    const char* terminator(const char* p, const char* end);
    static bool isAscii(QByteArrayView bytes);
    QStringView decodeLine(QByteArrayView bytes);
    void keepFrom(qsizetype offset);
    void countEnd(char16_t terminator)
    {
        if (terminator == u'\r' || !m_afterCr)
            ++m_lineNumber;
        m_afterCr = terminator == u'\r';
    }

    template <class Visit> void cutText(Visit& visit)
    {
        const QChar* const begin = m_text.constData();
        const QChar* const end = begin + m_text.size();
        const QChar* start = begin;
        for (const QChar* p = begin; p != end; ++p) {
            const char16_t u = p->unicode();
            if (u != u'\r' && u != u'\n') {
                m_afterCr = false;
                continue;
            }
            if (p != start)
                visit(Line{{}, QStringView(start, p - start), m_lineNumber});
            countEnd(u);
            start = p + 1;
        }
        if (m_atEnd && start != end)
            visit(Line{{}, QStringView(start, end - start), m_lineNumber});
        m_text = m_text.sliced(start - begin);
    }

    QIODevice& m_device;
    qint64 m_blockSize;
    FileEncoding m_encoding;
    bool m_utf16 = false;
    // Lines past ASCII are read as UTF-8 (invalid bytes become U+FFFD), as
    // the window's reader reads them.
    QStringDecoder m_utf8{QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                      QStringConverter::Flag::ConvertInitialBom};
    bool m_started = false;
    bool m_atEnd = false;
    bool m_ended = false;
    QByteArray m_buffer; // the unfinished line, then the bytes just read
    qsizetype m_size = 0;
    qsizetype m_clean = 0;          // leading bytes of m_buffer known to hold no line end
    const char* m_nextCr = nullptr; // cached searches in m_buffer
    const char* m_nextLf = nullptr;
    QString m_text;    // UTF-16 files: the unfinished line, then the block
    QString m_decoded; // the last non-ASCII line
    qint64 m_lineNumber = 1;
    bool m_afterCr = false;
};

} // namespace hostrake

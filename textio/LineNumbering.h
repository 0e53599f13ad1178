#pragma once

#include <QByteArrayView>
#include <QStringView>

namespace hostrake {

// Cuts text into lines the way URL list files are read everywhere in the
// product, and numbers them: a CR LF pair, a lone CR and a lone LF each end
// one line, also when the text arrives in pieces between the CR and the LF.
// Empty pieces are no lines but still count for the numbers.
class LineNumbering {
public:
    // The number of the line now being read (from 1).
    qint64 number() const { return m_number; }

    // Some text other than CR or LF was read.
    void text() { m_afterCr = false; }
    // A CR or LF was read.
    void lineEnd(char16_t terminator)
    {
        if (terminator == u'\r' || !m_afterCr)
            ++m_number;
        m_afterCr = terminator == u'\r';
    }

    // Calls onLine(QStringView line, qint64 number) for every non-empty piece
    // of text between CRs and LFs; the last piece is a line too. Bytes of an
    // ASCII-compatible encoding are cut the same way.
    template <class Emit> void cut(QStringView text, Emit&& onLine) { cutUnits(text, onLine); }
    template <class Emit> void cut(QByteArrayView bytes, Emit&& onLine) { cutUnits(bytes, onLine); }

private:
    template <class View, class Emit> void cutUnits(View text, Emit& onLine)
    {
        const auto* const begin = text.data();
        const auto* const end = begin + text.size();
        const auto* start = begin;
        for (const auto* p = begin; p != end; ++p) {
            const char16_t u = unit(*p);
            if (u != u'\r' && u != u'\n') {
                m_afterCr = false;
                continue;
            }
            if (p != start)
                onLine(View(start, p - start), m_number);
            lineEnd(u);
            start = p + 1;
        }
        if (start != end)
            onLine(View(start, end - start), m_number);
    }

    static char16_t unit(QChar c) { return c.unicode(); }
    static char16_t unit(char c) { return uchar(c); }

    qint64 m_number = 1;
    bool m_afterCr = false;
};

} // namespace hostrake

#include "ByteInput.h"

#include "RuntimeFailure.h"
#include "Utf8Tail.h"

#include <algorithm>

namespace hostrake {

ByteInput::ByteInput(QIODevice& device, qint64 blockSize)
    : m_bytes(device, blockSize)
{
}

bool ByteInput::fill(QByteArrayView& run)
{
    if (!m_bytes.next(run)) {
        if (m_bytes.failed())
            throw RuntimeFailure(FailureNumber::DeviceIOError, QStringLiteral("Device I/O error"));
        return false;
    }
    // A UTF-16 run is narrowed to a byte per code unit, where CR and LF are
    // searched for as in any other file; its text, when it has units past
    // ASCII, gives those lines. A run ends at a line end, so it decodes alone.
    if (m_bytes.encoding().isUtf16()) {
        m_bytes.encoding().decodeNarrow(run, m_bytes.atEnd(), m_narrowed, m_wideRun);
        run = m_narrowed;
    }
    return true;
}

QStringView ByteInput::textOf(QByteArrayView run, QByteArrayView line)
{
    const FileEncoding& encoding = m_bytes.encoding();
    if (m_cut) {
        const qsizetype keep = m_cut(line);
        const QByteArrayView rest = line.sliced(keep);
        // UTF-8 is cut only where the rest is ASCII (no sequence of it to
        // replace) and no character is split; an undecided file is decided
        // by the line's first byte past ASCII, which may lie in the rest.
        const bool utf8 =
            encoding.kind() == FileEncoding::Utf8 || encoding.kind() == FileEncoding::Utf8Bom;
        if (encoding.isUtf16() || encoding.kind() == FileEncoding::Windows1252 ||
            (utf8 && AsciiPrefixLength(rest) == rest.size() &&
             Utf8IncompleteTail(line.first(keep)) == 0))
            line = line.first(keep);
    }
    if (encoding.isUtf16())
        return QStringView(m_wideRun).sliced(line.data() - run.data(), line.size());
    m_bytes.encoding().decode(line, true, m_decoded);
    return m_decoded;
}

// Decodes the run's lines past ASCII, in order, as the line by line reading
// does, so the file's encoding is decided by the same bytes. Only the
// stretches that hold such bytes are searched.
void ByteInput::decodeRun(QByteArrayView run)
{
    m_runTexts.resize(0);
    m_runDecoded.clear();
    const char* const begin = run.data();
    const char* const end = begin + run.size();
    const char* p = begin; // past the last line decoded
    for (const qsizetype stretch : m_highAt) {
        const char* const to = begin + std::min(stretch + HighStretchBytes, run.size());
        for (const char* q = std::max(p, begin + stretch); q < to;) {
            const char* const high = q + AsciiPrefixLength(QByteArrayView(q, to - q));
            if (high == to)
                break;
            const char* const before = FindLastLineEnd(p, high);
            const char* const start = before ? before : p;
            bool ascii = false;
            const char* const stop = FindLineEnd(high, end, ascii);
            const QStringView text = textOf(run, QByteArrayView(start, stop - start));
            m_runDecoded.push_back({start - begin, m_runTexts.size(), text.size()});
            m_runTexts.append(text);
            p = q = stop;
        }
    }
}

} // namespace hostrake

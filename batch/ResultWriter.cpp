/*
 * Writes the distinct results in the output form the options choose, with each key held as UTF-8
 * bytes. write() either visits the results in their own first-seen order or copies them into a
 * vector sorted by count or by text. writeOne() then formats each result and calls flush() once
 * the shared buffer reaches a block. writeSince() and writeEnd() let output be written piecewise
 * as results arrive. CodeUnits decodes keys so text order matches UTF-16 comparison without
 * building strings, and appendJsonString() escapes keys for JSON Lines.
 */
#include "ResultWriter.h"

#include "DistinctResults.h"
#include "ResultBytes.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace hostrake {

namespace {

// flush() runs once the buffer holds at least this much, so a block can exceed it by one result.
constexpr qsizetype WriteBlockBytes = 1 << 20;

// Reads a key back one UTF-16 code unit at a time, without building a string.
class CodeUnits {
public:
    explicit CodeUnits(QByteArrayView key)
        : m_p(reinterpret_cast<const uchar*>(key.data()))
        , m_end(m_p + key.size())
    {
    }
    // Decodes one UTF-8 sequence per call. A four-byte sequence becomes a surrogate pair whose low
    // half waits in m_low: F0 9F 98 80 (U+1F600) gives D83D, then DE00 on the next call. A
    // three-byte lone surrogate (ED A0..) decodes straight to its own code unit.
    bool next(char16_t& unit)
    {
        // Zero means no pending low half, since a low surrogate is never zero.
        if (m_low != 0) {
            unit = m_low;
            m_low = 0;
            return true;
        }
        if (m_p == m_end)
            return false;
        char32_t c = *m_p++;
        if (c >= 0xF0) {
            c = ((c & 0x07) << 18) | ((m_p[0] & 0x3F) << 12) | ((m_p[1] & 0x3F) << 6) |
                (m_p[2] & 0x3F);
            m_p += 3;
            unit = QChar::highSurrogate(c);
            m_low = QChar::lowSurrogate(c);
            return true;
        }
        if (c >= 0xE0) {
            c = ((c & 0x0F) << 12) | ((m_p[0] & 0x3F) << 6) | (m_p[1] & 0x3F);
            m_p += 2;
        } else if (c >= 0xC0) {
            c = ((c & 0x1F) << 6) | (m_p[0] & 0x3F);
            m_p += 1;
        }
        // Bytes below 0xC0 pass through as a single unit.
        unit = char16_t(c);
        return true;
    }

private:
    const uchar* m_p;
    const uchar* m_end;
    char16_t m_low = 0;
};

} // namespace

ResultWriter::ResultWriter(const BatchOptions& options, QStringList names, QByteArrayView lineEnd)
    : m_comma(options.comma)
    , m_count(options.count)
    , m_json(options.json)
    , m_order(options.order)
    , m_names(std::move(names))
    , m_end(options.nullEnds ? QByteArrayView("\0", 1) : lineEnd)
{
}

// Returns at the first differing unit. When one side runs out, only a key that still has units is
// greater: for "ab" and "abc" the result is true, and for equal keys it is false.
bool ResultWriter::textLess(QByteArrayView a, QByteArrayView b)
{
    CodeUnits x(a), y(b);
    for (;;) {
        char16_t u = 0, v = 0;
        const bool hasU = x.next(u);
        const bool hasV = y.next(v);
        if (!hasU || !hasV)
            return hasV; // a shorter prefix comes first
        if (u != v)
            return u < v;
    }
}

void ResultWriter::appendJsonString(QByteArrayView key, ResultBytes& out)
{
    static const char hex[] = "0123456789abcdef";
    out.appendRaw("\"");
    const qsizetype n = key.size();
    qsizetype plain = 0; // start of the bytes not yet written
    for (qsizetype i = 0; i < n; ++i) {
        const uchar c = uchar(key[i]);
        char escape[7] = {'\\', 0, 0, 0, 0, 0, 0};
        qsizetype length = 2;
        qsizetype skip = 1;
        if (c == '"' || c == '\\') {
            escape[1] = char(c);
        } else if (c < 0x20) {
            const char* named = "\b\f\n\r\t";
            const char* letters = "bfnrt";
            // NUL is excluded because strchr would match the string's terminator and map it past
            // "bfnrt".
            const char* at = c != 0 ? std::strchr(named, c) : nullptr;
            if (at) {
                escape[1] = letters[at - named];
            } else {
                std::memcpy(escape + 1, "u00", 3);
                escape[4] = hex[c >> 4];
                escape[5] = hex[c & 15];
                length = 6;
            }
        } else if (c == 0xED && i + 1 < n && uchar(key[i + 1]) >= 0xA0) {
            // A lone surrogate (its three bytes) cannot be written as UTF-8.
            std::memcpy(escape + 1, "ufffd", 5);
            length = 6;
            skip = 3;
        } else if (c == 0xEF && i + 2 < n && uchar(key[i + 1]) == 0xBB &&
                   uchar(key[i + 2]) == 0xBF) {
            // U+FEFF raw at the start of a string is dropped by some readers
            // (QJsonDocument, so --merge too) as a byte-order mark.
            std::memcpy(escape + 1, "ufeff", 5);
            length = 6;
            skip = 3;
        } else {
            continue;
        }
        out.appendRaw(key.sliced(plain, i - plain));
        out.appendRaw(QByteArrayView(escape, length));
        // This moves i to the last byte consumed, so the loop's ++i and plain both land just after
        // the escaped sequence.
        i += skip - 1;
        plain = i + 1;
    }
    out.appendRaw(key.sliced(plain));
    out.appendRaw("\"");
}

void ResultWriter::writeOne(const DistinctResults::Result& r, ResultBytes& bytes,
                            const std::function<void()>& flush) const
{
    // In comma form each result ends with a comma and the line end comes once, from writeEnd().
    // JSON ignores the comma option.
    const QByteArrayView after = m_comma && !m_json ? QByteArrayView(",") : m_end;
    if (m_json) {
        bytes.appendRaw("{\"result\":");
        appendJsonString(r.key, bytes);
        bytes.appendRaw(",\"count\":");
        bytes.appendRaw(QByteArray::number(r.count));
        // file and line are written only when a first position was recorded and its input index
        // names one of the inputs.
        if (r.firstLine > 0 && r.firstInput >= 0 && r.firstInput < m_names.size()) {
            bytes.appendRaw(",\"file\":");
            const QByteArray name = m_names[r.firstInput].toUtf8();
            appendJsonString(name, bytes);
            bytes.appendRaw(",\"line\":");
            bytes.appendRaw(QByteArray::number(r.firstLine));
        }
        bytes.appendRaw("}");
        bytes.appendRaw(after);
    } else if (m_count) {
        r.appendTo(bytes, "\t");
        bytes.appendRaw(QByteArray::number(r.count));
        bytes.appendRaw(after);
    } else {
        r.appendTo(bytes, after);
    }
    if (bytes.size() >= WriteBlockBytes)
        flush();
}

void ResultWriter::write(const DistinctResults& results, ResultBytes& bytes,
                         const std::function<void()>& flush) const
{
    auto one = [&](const DistinctResults::Result& r) { writeOne(r, bytes, flush); };
    if (m_order == ResultOrder::First) {
        results.forEach(one);
    } else {
        std::vector<DistinctResults::Result> sorted;
        sorted.reserve(size_t(results.size()));
        results.forEach([&](const DistinctResults::Result& r) { sorted.push_back(r); });
        // A stable sort keeps equal counts in their first-seen order.
        if (m_order == ResultOrder::Count)
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const auto& a, const auto& b) { return a.count > b.count; });
        else
            std::sort(sorted.begin(), sorted.end(),
                      [](const auto& a, const auto& b) { return textLess(a.key, b.key); });
        for (const DistinctResults::Result& r : sorted)
            one(r);
    }
    writeEnd(bytes);
}

void ResultWriter::writeSince(const DistinctResults& results, DistinctResults::Position& from,
                              ResultBytes& bytes, const std::function<void()>& flush) const
{
    // forEach advances from past each result it visits, so the next call continues where this one
    // stopped.
    results.forEach(from, [&](const DistinctResults::Result& r) { writeOne(r, bytes, flush); });
}

void ResultWriter::writeEnd(ResultBytes& bytes) const
{
    // The comma-delimited line is ended once, after its last result.
    if (m_comma && !m_json)
        bytes.appendRaw(m_end);
}

} // namespace hostrake

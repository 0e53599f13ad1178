#include "UrlReducer.h"

#include "Domain.h"
#include "HugePages.h"
#include "ReductionSteps.h"
#include "RuntimeFailure.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace hostrake {

namespace {

// Writes the UTF-8 of text, which must hold no surrogate (false when it
// does), to out (room for 3 bytes a unit); sets n to its size.
bool bmpUtf8(QStringView text, char* out, qsizetype& n)
{
    char* o = out;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80) {
            *o++ = char(c);
        } else if (c < 0x800) {
            *o++ = char(0xC0 | c >> 6);
            *o++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            return false;
        } else {
            *o++ = char(0xE0 | c >> 12);
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        }
    }
    n = o - out;
    return true;
}

// The lower case of each code point below U+10000 in UTF-8, as
// QString::toLower makes it (which maps each code point on its own), filled
// as met: byte 0 the length (0: not known yet), bytes 1 to 7 the UTF-8. One
// table serves every thread: an entry is always stored whole and with the
// same value.
std::atomic<quint64> LowerTable[0x10000];

quint64 lowerOf(char16_t c)
{
    quint64 entry = LowerTable[c].load(std::memory_order_relaxed);
    if (entry != 0)
        return entry;
    const QByteArray lower = QString(QChar(c)).toLower().toUtf8();
    if (lower.size() > 7) // none is; the caller then lower-cases as text
        return 0;
    entry = quint64(lower.size());
    for (qsizetype i = 0; i < lower.size(); ++i)
        entry |= quint64(uchar(lower[i])) << (8 * (i + 1));
    LowerTable[c].store(entry, std::memory_order_relaxed);
    return entry;
}

} // namespace

void UrlReducer::labelChanged()
{
    m_numeric = IsNumericLabel(m_label);
    // In the reused buffer: labels change often on real lists. A label with
    // a surrogate is left to the text path (empty).
    char* const d = m_asciiLabelDot.resize(3 * m_labelDot.size());
    qsizetype size = 0;
    if (!bmpUtf8(m_labelDot, d, size))
        size = 0;
    m_asciiLabelDot.size = size;
}

qsizetype UrlReducer::lowerUtf8(qsizetype n)
{
    // A code point's lower case takes at most one byte more than it does
    // (U+0130, two bytes, becomes "i" and U+0307, three).
    if (m_lower.size() < 2 * n)
        m_lower.resize(2 * n);
    const auto* in = reinterpret_cast<const uchar*>(m_work.constData());
    char* const out = m_lower.data();
    qsizetype w = 0;
    for (qsizetype i = 0; i < n;) {
        const uchar b = in[i];
        if (b < 0x80) {
            out[w++] = char(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
            ++i;
            continue;
        }
        const bool two = b < 0xE0;
        const auto c =
            char16_t(two ? (b & 0x1F) << 6 | (in[i + 1] & 0x3F)
                         : (b & 0x0F) << 12 | (in[i + 1] & 0x3F) << 6 | (in[i + 2] & 0x3F));
        i += two ? 2 : 3;
        const quint64 entry = lowerOf(c);
        const int size = int(entry & 0xFF);
        if (size == 0)
            return -1;
        for (int k = 1; k <= size; ++k)
            out[w++] = char(entry >> (8 * k));
    }
    return w;
}

bool UrlReducer::reduceUtf8(QStringView url, QByteArrayView& result, bool& labelTaken)
{
    if (url.size() > MaxUtf8Units)
        return false;
    if (m_work.size() < 3 * url.size())
        m_work.resize(3 * url.size());
    qsizetype n = 0;
    if (!bmpUtf8(url, m_work.data(), n))
        return false;
    // Every delimiter and needle is ASCII, or (the label) starts with a whole
    // character, so the steps find on the UTF-8 what they find on the text.
    n = steps::siteRoot(m_work.data(), n);
    qsizetype start = 0;
    qsizetype size = 0;
    const bool taken = steps::firstLabel(m_work.constData(), n, start, size);
    // A carried label that UTF-8 cannot hold leaves the URL to the text path.
    if (!taken && m_asciiLabelDot.isEmpty())
        return false;
    const char* const label = m_work.constData() + start;
    if (taken && !m_asciiLabelDot.holds(label, size)) {
        m_asciiLabelDot.set(label, size);
        // A label that starts with an ASCII letter is no number (the bytes
        // tell that as well as the text); other labels past ASCII are
        // decoded, as spaces past ASCII count around a number.
        const auto first = size > 0 ? uchar(label[0]) : uchar(0);
        const bool letter =
            ((first | 0x20) >= 'a' && (first | 0x20) <= 'z') && first != DecimalSeparator();
        m_numeric = steps::asciiCase(label, size) >= 0
                        ? steps::isNumericLabel(label, size, DecimalSeparator())
                        : !letter && IsNumericLabel(QString::fromUtf8(label, size));
        m_wideStale = true;
    }
    if (!m_numeric) {
        n = steps::replaceAll(m_work.data(), n, m_asciiLabelDot.data(), m_asciiLabelDot.size);
        const int ascii = steps::asciiCase(m_work.constData(), n);
        if (ascii > 0) {
            steps::lowerAscii(m_work.data(), n);
        } else if (ascii < 0) {
            qsizetype lowered = lowerUtf8(n);
            if (lowered < 0) {
                const QByteArray lower =
                    QString::fromUtf8(m_work.constData(), n).toLower().toUtf8();
                m_lower = lower;
                lowered = lower.size();
            }
            std::swap(m_work, m_lower);
            n = lowered;
        }
    }
    n = steps::replaceAll(m_work.data(), n, "http://", 7);
    result = QByteArrayView(m_work.constData(), n);
    labelTaken = taken;
    return true;
}

bool UrlReducer::reduce(QStringView url, QString& result)
{
    result.resize(0);
    result.append(url);
    SiteRoot(result);
    if (m_wideStale) {
        // Into the reused buffers: on a list where URLs past ASCII come
        // between ASCII ones this happens for most of them.
        const char* const bytes = m_asciiLabelDot.data();
        const qsizetype n = m_asciiLabelDot.size;
        if (steps::asciiCase(bytes, n) >= 0) {
            const QLatin1StringView labelDot(bytes, n);
            m_label.resize(0);
            m_label.append(labelDot.chopped(1));
            m_labelDot.resize(0);
            m_labelDot.append(labelDot);
        } else {
            m_label = QString::fromUtf8(bytes, n - 1);
            m_labelDot = QString::fromUtf8(bytes, n);
        }
        m_wideStale = false;
    }

    bool labelTaken = true;
    try {
        if (TakeFirstLabel(result, m_label, m_labelDot))
            labelChanged();
    } catch (const RuntimeFailure&) {
        labelTaken = false;
    }
    if (!m_numeric) {
        RemoveAll(result, m_labelDot);
        ToLowerInPlace(result);
    }
    RemoveAll(result, u"http://");
    return labelTaken;
}

qsizetype UrlReducer::asciiRootSize(QByteArrayView url)
{
    // Before the first single "/" every "/" belongs to a "//" lying wholly
    // before it, so the root holds no single "/" of its own and is its own root.
    const qsizetype cut = steps::firstSingleSlash(url.data(), url.size());
    return cut < 0 ? url.size() : cut;
}

namespace {

// The result of the short path as stretches of the URL: while it is one
// stretch it is only marked; from the second on the stretches are copied
// into the work buffer, which has room for a short stretch's 16-byte copy
// past the 64 bytes any result fits in.
struct Stretches {
    const char* u;
    qsizetype n;
    char* d;
    qsizetype first = 0;
    qsizetype last = 0;
    qsizetype w = -1; // bytes in d; -1 while nothing is copied

    Q_ALWAYS_INLINE void copy(qsizetype from, qsizetype to)
    {
        if (to - from <= 16 && from + 16 <= n)
            std::memcpy(d + w, u + from, 16);
        else
            std::memcpy(d + w, u + from, size_t(to - from));
        w += to - from;
    }
    Q_ALWAYS_INLINE void take(qsizetype from, qsizetype to)
    {
        if (from == to)
            return;
        if (w < 0) {
            if (first == last || from == last) {
                first = first == last ? from : first;
                last = to;
                return;
            }
            w = 0;
            copy(first, last);
        }
        copy(from, to);
    }
};

} // namespace

// The usual URL in one pass over its first 64 bytes: a site root within them
// with a single "//", no placeholder byte and no "." before the "//". Gives
// the same result as the steps one after the other: the label removed holds
// neither "/" nor ".", so no occurrence of it and "." spans the "//" or
// another occurrence, the scheme holds none, and the only place "http://"
// can be is the scheme and its "//". The label is always taken. Returns
// false, touching nothing, for any other URL.
//
// The result is made of stretches of the URL itself; when it is one
// stretch that needs no lower-casing (most URLs of the form
// "http://www.host/"), result views the URL and nothing is copied.
bool UrlReducer::reduceShortAscii(QByteArrayView url, QByteArrayView& result)
{
    const char* const u = url.data();
    const qsizetype n = url.size();
    const steps::ByteMasks m = steps::byteMasks(u, std::min<qsizetype>(n, 64));
    // The "//" and the cut: the first slash must start a pair, the next
    // slash (if any) must stand alone.
    if (m.slashes == 0)
        return false;
    const qsizetype pair = __builtin_ctzll(m.slashes);
    if (pair + 1 >= n || u[pair + 1] != '/' || (m.dots & steps::bitsBelow(pair)) != 0)
        return false;
    const quint64 later = m.slashes & ~steps::bitsBelow(pair + 2);
    if (later == 0 && n > 64) // the cut may lie past the masks
        return false;
    const qsizetype cut = later == 0 ? n : __builtin_ctzll(later);
    if (cut + 1 < n && u[cut + 1] == '/')
        return false;
    const quint64 root = steps::bitsBelow(cut);
    const qsizetype host = pair + 2;
    if ((m.pipes & root) != 0 || host == cut) // a placeholder, or an empty host
        return false;

    const quint64 hostDots = m.dots & root & ~steps::bitsBelow(host);
    const qsizetype size = hostDots == 0 ? cut - host : __builtin_ctzll(hostDots) - host;
    if (!m_asciiLabelDot.holds(u + host, size)) {
        m_asciiLabelDot.set(u + host, size);
        // A letter starts no number (unless it is the decimal separator).
        const uchar lead = size > 0 ? uchar(u[host]) : 0;
        m_numeric = (uchar(lead | 0x20) < 'a' || uchar(lead | 0x20) > 'z' || lead == m_decimal) &&
                    steps::isNumericLabel(u + host, size, m_decimal);
        m_wideStale = true;
    }

    if (m_work.size() < 80)
        m_work = QByteArray(80, Qt::Uninitialized);
    Stretches out{u, n, m_work.data()};

    // The scheme holds no "." and so no occurrence of the label; it and its
    // "//" go when they read "http://" (after lower-casing).
    const bool lower = !m_numeric && (m.upper & root) != 0;
    bool http = pair >= 5 && u[pair - 1] == ':';
    if (http) {
        quint32 word;
        quint32 want;
        std::memcpy(&word, u + pair - 5, 4);
        std::memcpy(&want, "http", 4);
        // Setting bit 0x20 lower-cases the letters of "http" and makes no
        // other byte equal one of them.
        http = (word | (lower ? 0x20202020u : 0u)) == want;
    }
    out.take(0, http ? pair - 5 : host);

    // The host without the label's occurrences; each ends at a dot. The
    // first is the label itself.
    qsizetype from = host;
    if (!m_numeric && hostDots != 0) {
        from = host + size + 1;
        for (quint64 dots = hostDots & (hostDots - 1); dots != 0; dots &= dots - 1) {
            const qsizetype dot = __builtin_ctzll(dots);
            const qsizetype at = dot - size;
            // Others start alike first.
            if (at < from ||
                (size > 0 && (u[at] != u[host] || !steps::sameBytes(u + at, u + host, size))))
                continue;
            out.take(from, at);
            from = dot + 1;
        }
    }
    out.take(from, cut);

    if (out.w < 0 && !lower) {
        result = QByteArrayView(u + out.first, out.last - out.first);
        return true;
    }
    if (out.w < 0) {
        out.w = 0;
        out.copy(out.first, out.last);
    }
    if (lower)
        steps::lowerAscii(out.d, out.w);
    result = QByteArrayView(out.d, out.w);
    return true;
}

bool UrlReducer::reduceAnyAscii(QByteArrayView url, QByteArrayView& result)
{
    // Only the site root is copied into the work buffer: the cut is found on
    // the URL itself. The placeholder step of the site root follows.
    const qsizetype rootSize = asciiRootSize(url);
    if (m_work.size() < rootSize) {
        // A fresh buffer, so a long URL's copy can go onto huge pages before
        // it is written.
        m_work = QByteArray(rootSize, Qt::Uninitialized);
        PrefaultHugePages(m_work.data(), m_work.size());
    }
    char* const d = m_work.data();
    if (rootSize > 0)
        std::memcpy(d, url.data(), size_t(rootSize));
    qsizetype n =
        steps::replaceAll(d, rootSize, steps::Placeholder, steps::PlaceholderSize, "//", 2);

    qsizetype start = 0;
    qsizetype size = 0;
    const bool labelTaken = steps::firstLabel(d, n, start, size);
    // An empty m_asciiLabelDot (a label with a surrogate) equals no ASCII label.
    if (labelTaken && !m_asciiLabelDot.holds(d + start, size)) {
        m_asciiLabelDot.set(d + start, size);
        m_numeric = steps::isNumericLabel(d + start, size, m_decimal);
        m_wideStale = true;
    }
    if (!m_numeric) {
        // A label with a surrogate (carried from an earlier URL) cannot occur here.
        if (!m_asciiLabelDot.isEmpty())
            n = steps::replaceAll(d, n, m_asciiLabelDot.data(), m_asciiLabelDot.size);
        steps::lowerAscii(d, n);
    }
    n = steps::replaceAll(d, n, "http://", 7);
    result = QByteArrayView(d, n);
    return labelTaken;
}

} // namespace hostrake

#include "UrlReducer.h"

#include "Domain.h"
#include "HugePages.h"
#include "ReductionSteps.h"
#include "RuntimeFailure.h"

#include <algorithm>
#include <cstring>

namespace hostrake {

void UrlReducer::labelChanged()
{
    m_numeric = IsNumericLabel(m_label);
    // Narrowed in the reused buffer: labels change often on real lists.
    const qsizetype n = m_labelDot.size();
    const auto* d = reinterpret_cast<const char16_t*>(m_labelDot.utf16());
    m_asciiLabelDot.resize(steps::asciiCase(d, n) >= 0 ? n : 0);
    std::copy(d, d + m_asciiLabelDot.size(), m_asciiLabelDot.data());
}

bool UrlReducer::reduce(QStringView url, QString& result)
{
    result.resize(0);
    result.append(url);
    SiteRoot(result);
    if (m_wideStale) {
        m_label = QString::fromLatin1(m_asciiLabelDot.constData(), m_asciiLabelDot.size() - 1);
        m_labelDot = QString::fromLatin1(m_asciiLabelDot);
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

bool UrlReducer::reduceAscii(QByteArrayView url, QByteArrayView& result)
{
    // The short path takes only URLs whose label it can take.
    return reduceShortAscii(url, result) || reduceAnyAscii(url, result);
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
    if (m_asciiLabelDot.size() != size + 1 ||
        std::memcmp(m_asciiLabelDot.constData(), u + host, size_t(size)) != 0) {
        if (m_asciiLabelDot.size() != size + 1)
            m_asciiLabelDot.resize(size + 1);
        char* const label = m_asciiLabelDot.data();
        std::memcpy(label, u + host, size_t(size));
        label[size] = '.';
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
            if (at < from || (size > 0 && (u[at] != u[host] ||
                                           std::memcmp(u + at, u + host, size_t(size)) != 0)))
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
    // An empty m_asciiLabelDot is a label past ASCII, which no ASCII label equals.
    if (labelTaken && (m_asciiLabelDot.size() != size + 1 ||
                       std::memcmp(m_asciiLabelDot.constData(), d + start, size_t(size)) != 0)) {
        m_asciiLabelDot.resize(size + 1);
        std::memcpy(m_asciiLabelDot.data(), d + start, size_t(size));
        m_asciiLabelDot[size] = '.';
        m_numeric = steps::isNumericLabel(d + start, size, m_decimal);
        m_wideStale = true;
    }
    if (!m_numeric) {
        // A label past ASCII (carried from an earlier URL) cannot occur here.
        if (!m_asciiLabelDot.isEmpty())
            n = steps::replaceAll(d, n, m_asciiLabelDot.constData(), m_asciiLabelDot.size());
        steps::lowerAscii(d, n);
    }
    n = steps::replaceAll(d, n, "http://", 7);
    result = QByteArrayView(d, n);
    return labelTaken;
}

} // namespace hostrake

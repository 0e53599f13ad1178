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
        // Into the reused buffers: on a list where URLs past ASCII come
        // between ASCII ones this happens for most of them.
        const QLatin1StringView labelDot(m_asciiLabelDot);
        m_label.resize(0);
        m_label.append(labelDot.chopped(1));
        m_labelDot.resize(0);
        m_labelDot.append(labelDot);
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
    bool labelTaken = true;
    if (reduceShortAscii(url, result, labelTaken))
        return labelTaken;
    return reduceAnyAscii(url, result);
}

// The usual URL in one pass over its first 64 bytes: a site root within them
// with a single "//" and no placeholder byte. Gives the same result as the
// steps one after the other: the label removed holds neither "/" nor ".", so
// no occurrence of it and "." spans the "//" or another occurrence, and the
// only place "http://" can be is right before that one "//". Returns false,
// touching nothing, for any other URL.
bool UrlReducer::reduceShortAscii(QByteArrayView url, QByteArrayView& result, bool& labelTaken)
{
    const char* const u = url.data();
    const qsizetype n = url.size();
    const steps::ByteMasks m = steps::byteMasks(u, std::min<qsizetype>(n, 64));
    // The "//" and the cut: the first slash must start a pair, the next
    // slash (if any) must stand alone.
    if (m.slashes == 0)
        return false;
    const qsizetype pair = __builtin_ctzll(m.slashes);
    if (pair + 1 >= n || u[pair + 1] != '/')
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
        m_numeric = steps::isNumericLabel(u + host, size, DecimalSeparator());
        m_wideStale = true;
    }
    labelTaken = true;

    if (m_work.size() < 64)
        m_work = QByteArray(64, Qt::Uninitialized);
    char* const d = m_work.data();
    qsizetype w = 0;
    // Copies [from, to) without the label's occurrences; each ends at a dot.
    // Returns whether it left any out.
    const auto copy = [&](qsizetype from, qsizetype to) {
        const qsizetype start = from;
        if (!m_numeric) {
            for (quint64 dots = m.dots & steps::bitsBelow(to) & ~steps::bitsBelow(from + size);
                 dots != 0; dots &= dots - 1) {
                const qsizetype dot = __builtin_ctzll(dots);
                const char* const at = u + dot - size;
                // The label itself needs no comparison; others start alike first.
                if (dot - size < from ||
                    (at != u + host &&
                     (size > 0 &&
                      (*at != u[host] || std::memcmp(at, u + host, size_t(size)) != 0))))
                    continue;
                std::memcpy(d + w, u + from, size_t(dot - size - from));
                w += dot - size - from;
                from = dot + 1;
            }
        }
        std::memcpy(d + w, u + from, size_t(to - from));
        w += to - from;
        return from != start;
    };
    const bool removed = copy(0, pair);
    const bool lower = !m_numeric && (m.upper & root) != 0;
    if (lower)
        steps::lowerAscii(d, w);
    // Tested on the URL's own bytes where they are the same (the bytes just
    // written would be read back before their stores complete).
    bool http = w >= 5;
    const char* const scheme = !http ? d : removed ? d + w - 5 : u + pair - 5;
    for (int i = 0; i < 5 && http; ++i)
        http = (lower && scheme[i] >= 'A' && scheme[i] <= 'Z' ? scheme[i] + ('a' - 'A')
                                                              : scheme[i]) == "http:"[i];
    if (http)
        w -= 5;
    else {
        d[w++] = '/';
        d[w++] = '/';
    }
    const qsizetype hostAt = w;
    copy(host, cut);
    if (lower)
        steps::lowerAscii(d + hostAt, w - hostAt);
    result = QByteArrayView(d, w);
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
        m_numeric = steps::isNumericLabel(d + start, size, DecimalSeparator());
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

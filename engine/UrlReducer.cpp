#include "UrlReducer.h"

#include "Domain.h"
#include "HugePages.h"
#include "ReductionSteps.h"
#include "RuntimeFailure.h"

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

bool UrlReducer::reduceAscii(QByteArrayView url, QByteArray& result)
{
    QByteArrayView view;
    const bool labelTaken = reduceAscii(url, view);
    result.resize(view.size());
    std::memcpy(result.data(), view.data(), size_t(view.size()));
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

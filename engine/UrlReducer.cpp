#include "UrlReducer.h"

#include "Domain.h"
#include "HugePages.h"
#include "ReductionSteps.h"
#include "RuntimeFailure.h"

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
    if (result.capacity() < url.size()) {
        // A long URL: its copy goes onto huge pages before it is written.
        result = QByteArray(url.size(), Qt::Uninitialized);
        AdviseHugePages(result.data(), result.size());
    }
    result.resize(url.size());
    char* d = result.data();
    std::copy(url.begin(), url.end(), d);
    qsizetype n = steps::siteRoot(d, url.size());

    qsizetype start = 0;
    qsizetype size = 0;
    const bool labelTaken = steps::firstLabel(d, n, start, size);
    if (labelTaken && QLatin1StringView(d + start, size) != m_label) {
        m_label.resize(0);
        m_label.append(QLatin1StringView(d + start, size));
        m_labelDot.resize(0);
        m_labelDot.append(m_label);
        m_labelDot.append(QLatin1Char('.'));
        labelChanged();
    }
    if (!m_numeric) {
        // A label past ASCII (carried from an earlier URL) cannot occur here.
        if (!m_asciiLabelDot.isEmpty())
            n = steps::replaceAll(d, n, m_asciiLabelDot.constData(), m_asciiLabelDot.size());
        if (steps::asciiCase(d, n) > 0)
            steps::lowerAscii(d, n);
    }
    n = steps::replaceAll(d, n, "http://", 7);
    result.truncate(n);
    return labelTaken;
}

} // namespace hostrake

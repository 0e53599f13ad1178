#include "UrlReducer.h"

#include "Domain.h"
#include "RuntimeFailure.h"

namespace hostrake {

bool UrlReducer::reduce(QStringView url, QString& result)
{
    // Site root, into the reused buffer.
    result.resize(0);
    result.append(url);
    SiteRoot(result);

    bool labelTaken = true;
    try {
        const QStringView label = FirstLabelView(result);
        if (label != m_label) {
            m_label.resize(0);
            m_label.append(label);
            m_labelDot.resize(0);
            m_labelDot.append(m_label);
            m_labelDot.append(QLatin1Char('.'));
        }
    } catch (const RuntimeFailure&) {
        labelTaken = false;
    }
    if (!IsNumericLabel(m_label)) {
        RemoveAll(result, m_labelDot);
        ToLowerInPlace(result);
    }
    RemoveAll(result, u"http://");
    return labelTaken;
}

} // namespace hostrake

#include "BatchExtraction.h"

#include "RuntimeFailure.h"

namespace hostrake {

void BatchExtraction::add(QStringView url, const QString& source, qint64 line)
{
    ++m_urls;
    if (!m_reducer.reduce(url, m_result)) {
        ++m_failures;
        if (m_onFailure)
            m_onFailure(source, line, RuntimeFailure::subscriptOutOfRange().description());
    }
    m_results.add(m_result);
}

} // namespace hostrake

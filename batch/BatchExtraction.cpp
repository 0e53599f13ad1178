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
    const auto found = m_index.constFind(m_result);
    if (found != m_index.constEnd()) {
        ++m_counts[size_t(found.value())];
        return;
    }
    // A copy of its own: the result buffer is reused for the next URL.
    const QString kept(m_result.constData(), m_result.size());
    m_index.insert(kept, m_results.size());
    m_results.append(kept);
    m_counts.push_back(1);
}

} // namespace hostrake

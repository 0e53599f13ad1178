#include "BatchExtraction.h"

#include "RegistrableDomain.h"
#include "RuntimeFailure.h"

namespace hostrake {

BatchExtraction::BatchExtraction(bool trackPositions, RegistrableDomain* registrable)
    : m_results(trackPositions)
    , m_registrable(registrable)
    , m_trackPositions(trackPositions)
{
}

void BatchExtraction::add(QStringView url, const QString& source, qint64 line)
{
    ++m_urls;
    if (m_registrable) {
        // No result for a URL without a domain: nothing carries over here.
        QString why;
        if (m_registrable->reduce(url, m_result, why)) {
            m_results.add(m_result, m_input, line);
        } else {
            ++m_failures;
            if (m_onFailure)
                m_onFailure(source, line, why);
        }
        return;
    }
    if (!m_reducer.reduce(url, m_result)) {
        ++m_failures;
        if (m_onFailure)
            m_onFailure(source, line, RuntimeFailure::subscriptOutOfRange().description());
    }
    if (m_trackPositions)
        m_results.add(m_result, m_input, line);
    else
        m_results.add(m_result);
}

} // namespace hostrake

#include "BatchExtraction.h"

#include "RuntimeFailure.h"

namespace hostrake {

void BatchExtraction::failed(const QString& source, qint64 line)
{
    ++m_failures;
    if (m_onFailure)
        m_onFailure(source, line, RuntimeFailure::subscriptOutOfRange().description());
}

void BatchExtraction::add(QStringView url, const QString& source, qint64 line)
{
    ++m_urls;
    if (!m_reducer.reduce(url, m_result))
        failed(source, line);
    m_results.add(m_result, m_input, line);
}

void BatchExtraction::addAscii(QByteArrayView url, const QString& source, qint64 line)
{
    ++m_urls;
    if (!m_reducer.reduceAscii(url, m_asciiResult))
        failed(source, line);
    m_results.addUtf8(m_asciiResult, m_input, line);
}

} // namespace hostrake

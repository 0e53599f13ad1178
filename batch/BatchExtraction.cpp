#include "BatchExtraction.h"

#include "RegistrableDomain.h"
#include "RuntimeFailure.h"

namespace hostrake {

BatchExtraction::BatchExtraction(bool trackPositions, RegistrableDomain* registrable)
    : m_results(trackPositions)
    , m_registrable(registrable)
{
}

void BatchExtraction::failed(const QString& source, qint64 line, const QString& description)
{
    ++m_failures;
    if (m_onFailure)
        m_onFailure(source, line, description);
}

void BatchExtraction::add(QStringView url, const QString& source, qint64 line)
{
    ++m_urls;
    if (m_registrable) {
        addRegistrable(url, source, line);
        return;
    }
    if (!m_reducer.reduce(url, m_result))
        failed(source, line, RuntimeFailure::subscriptOutOfRange().description());
    if (m_result.size() > maxTextResult)
        lineTooLong(source, line);
    else
        m_results.add(m_result, m_input, line);
}

void BatchExtraction::addAscii(QByteArrayView url, const QString& source, qint64 line)
{
    ++m_urls;
    if (m_registrable) {
        QString why;
        QByteArrayView domain;
        if (m_registrable->reduceLatin1(url, domain, why))
            m_results.addUtf8(domain, m_input, line);
        else
            failed(source, line, why);
        return;
    }
    QByteArrayView result;
    if (!m_reducer.reduceAscii(url, result))
        failed(source, line, RuntimeFailure::subscriptOutOfRange().description());
    m_results.addUtf8(result, m_input, line);
}

void BatchExtraction::addRegistrable(QStringView url, const QString& source, qint64 line)
{
    // No result for a URL without a domain: nothing carries over here.
    QString why;
    if (!m_registrable->reduce(url, m_result, why))
        failed(source, line, why);
    else if (m_result.size() > maxTextResult)
        lineTooLong(source, line);
    else
        m_results.add(m_result, m_input, line);
}

} // namespace hostrake

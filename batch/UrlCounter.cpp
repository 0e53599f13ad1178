#include "UrlCounter.h"

#include "RegistrableDomain.h"
#include "RuntimeFailure.h"

namespace hostrake {

UrlCounter::UrlCounter(bool registrable)
    : m_registrable(registrable)
    , m_subscript(RuntimeFailure::subscriptOutOfRange().description())
{
}

UrlCounter::~UrlCounter() = default;

UrlCounter::Outcome UrlCounter::reduce(QStringView url)
{
    m_ascii = false;
    if (m_registrable) {
        // No result for a URL without a domain: nothing carries over here.
        if (!m_domains)
            m_domains = std::make_unique<RegistrableDomain>();
        return m_domains->reduce(url, m_result, m_failure) ? Reduced : NoResult;
    }
    if (m_reducer.reduce(url, m_result))
        return Reduced;
    m_failure = m_subscript;
    return LabelCarried;
}

UrlCounter::Outcome UrlCounter::reduceAscii(QByteArrayView url)
{
    if (m_registrable)
        return reduce(QString::fromLatin1(url));
    m_ascii = true;
    if (m_reducer.reduceAscii(url, m_asciiResult))
        return Reduced;
    m_failure = m_subscript;
    return LabelCarried;
}

void UrlCounter::countInto(DistinctResults& results, int input, qint64 line) const
{
    if (m_ascii)
        results.addUtf8(m_asciiResult, input, line);
    else
        results.add(m_result, input, line);
}

} // namespace hostrake

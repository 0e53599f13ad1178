#include "UrlCounter.h"

#include "RegistrableDomain.h"
#include "RuntimeFailure.h"

namespace hostrake {

UrlCounter::UrlCounter(bool registrable, RegistrableRules rules)
    : m_registrable(registrable)
    , m_rules(std::move(rules))
    , m_subscript(RuntimeFailure::subscriptOutOfRange().description())
{
}

UrlCounter::~UrlCounter() = default;

RegistrableDomain& UrlCounter::domains()
{
    if (!m_domains)
        m_domains = std::make_unique<RegistrableDomain>(m_rules);
    return *m_domains;
}

// No result for a URL without a domain: nothing carries over here.
UrlCounter::Outcome UrlCounter::reduceRegistrable(QStringView url)
{
    return domains().reduce(url, m_result, m_failure) ? Reduced : NoResult;
}

UrlCounter::Outcome UrlCounter::reduceRegistrableLatin1(QByteArrayView url)
{
    return domains().reduceLatin1(url, m_asciiResult, m_failure) ? Reduced : NoResult;
}

} // namespace hostrake

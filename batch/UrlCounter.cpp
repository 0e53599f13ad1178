#include "UrlCounter.h"

#include "RegistrableDomain.h"
#include "RuntimeFailure.h"

namespace hostrake {

UrlCounter::UrlCounter(bool registrable, RegistrableRules rules)
    : m_registrable(registrable)
    , m_rules(registrable && !rules.parsedHosts
                  ? RegistrableDomain::sharingParsedHosts(std::move(rules))
                  : std::move(rules))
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
    // Taken as the UTF-8 the results keep, as for an ASCII URL (a domain
    // holds no lone surrogate); as text only when it may be too long.
    if (!domains().reduceUtf8(url, m_asciiResult, m_failure))
        return NoResult;
    m_ascii = m_asciiResult.size() <= maxTextResult;
    if (!m_ascii)
        m_result = QString::fromUtf8(m_asciiResult);
    return Reduced;
}

UrlCounter::Outcome UrlCounter::reduceRegistrableLatin1(QByteArrayView url)
{
    return domains().reduceLatin1(url, m_asciiResult, m_failure) ? Reduced : NoResult;
}

} // namespace hostrake

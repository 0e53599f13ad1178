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

UrlCounter::Outcome UrlCounter::reduceRegistrable(QStringView url)
{
    // No result for a URL without a domain: nothing carries over here.
    if (!m_domains)
        m_domains = std::make_unique<RegistrableDomain>();
    return m_domains->reduce(url, m_result, m_failure) ? Reduced : NoResult;
}

} // namespace hostrake

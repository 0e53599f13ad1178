#include "RegistrableDomain.h"

#include <QUrl>

#include <libpsl.h>

namespace hostrake {

namespace {

constexpr qsizetype CacheLimit = 1 << 20;

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The host of the plain ASCII URL most lists hold (scheme://host[:port] then
// a path, query or fragment or nothing), lower-cased, as QUrl gives it; an
// empty text when anything needs the full parser: user info, percent
// escapes, IDN labels, IP addresses, empty labels, odd ports. The host is
// written into out, whose memory is reused from URL to URL.
bool simpleHost(QStringView url, QString& out)
{
    const qsizetype n = url.size();
    qsizetype i = 0;
    if (n == 0 || !isAsciiLetter(url[0]))
        return false;
    while (i < n && (isAsciiLetter(url[i]) || isDigit(url[i]) || url[i] == u'+' || url[i] == u'-'
                     || url[i] == u'.'))
        ++i;
    if (!url.mid(i).startsWith(u"://"))
        return false;
    const qsizetype start = i + 3;
    qsizetype end = start;
    qsizetype lastLabel = start;
    QChar previous = u'.';
    for (; end < n; ++end) {
        const QChar c = url[end];
        if (c == u'.') {
            // QUrl refuses empty labels and labels that start or end with '-'.
            if (previous == u'.' || previous == u'-' || (end + 1 < n && url[end + 1] == u'-'))
                return false;
            lastLabel = end + 1;
            if (url.mid(lastLabel).startsWith(u"xn--", Qt::CaseInsensitive))
                return false; // IDN labels go to QUrl for their Unicode form
        } else if (!isAsciiLetter(c) && !isDigit(c) && c != u'-') {
            break;
        }
        previous = c;
    }
    // A last label that starts with a digit may make an IPv4 address.
    if (end == start || previous == u'.' || previous == u'-' || url[start] == u'-'
        || !isAsciiLetter(url[lastLabel]))
        return false;
    if (end < n && url[end] == u':') {
        qsizetype p = end + 1;
        int port = 0;
        while (p < n && isDigit(url[p]) && port <= 65535)
            port = port * 10 + (url[p++].unicode() - u'0');
        if (p == end + 1 || port > 65535)
            return false;
        if (p < n && url[p] != u'/' && url[p] != u'?' && url[p] != u'#')
            return false;
    } else if (end < n && url[end] != u'/' && url[end] != u'?' && url[end] != u'#') {
        return false;
    }
    const QStringView host = url.mid(start, end - start);
    if (host.startsWith(u"xn--", Qt::CaseInsensitive))
        return false;
    out.resize(host.size());
    QChar* o = out.data();
    for (QChar c : host)
        *o++ = (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
    return true;
}

} // namespace

RegistrableDomain::RegistrableDomain()
    : m_psl(psl_latest(nullptr))
{
    // psl_latest reads the system's list (Debian's publicsuffix package)
    // when it is newer than the one built into the library.
    if (!m_psl)
        m_psl = psl_builtin();
}

RegistrableDomain::~RegistrableDomain()
{
    if (m_psl != psl_builtin())
        psl_free(const_cast<psl_ctx_st*>(m_psl));
}

void RegistrableDomain::takeHost(QStringView url)
{
    if (simpleHost(url, m_host))
        return;
    const QUrl parsed(url.toString());
    m_host = parsed.isValid() ? parsed.host(QUrl::FullyEncoded) : QString();
    // Every IDN label in its Unicode form, whatever its top-level domain
    // (an IPv6 address, which fromAce refuses, stays as it is).
    if (!m_host.contains(u':'))
        m_host = QUrl::fromAce(m_host.toLatin1(), QUrl::IgnoreIDNWhitelist);
}

const QString& RegistrableDomain::registrable(const QString& host)
{
    auto it = m_cache.constFind(host);
    if (it != m_cache.constEnd())
        return *it;
    if (m_cache.size() >= CacheLimit)
        m_cache.clear();
    const QByteArray utf8 = host.toUtf8();
    const char* cut = m_psl ? psl_registrable_domain(m_psl, utf8.constData()) : nullptr;
    return *m_cache.insert(host, (cut ? QString::fromUtf8(cut) : host).toLower());
}

bool RegistrableDomain::reduce(QStringView url, QString& result, QString& why)
{
    takeHost(url.trimmed());
    const QString& host = m_host;
    if (host.isEmpty()) {
        why = QStringLiteral("no host to take a registrable domain from");
        return false;
    }
    // QUrl writes every IPv4 form as four decimal numbers and IPv6 without
    // brackets; neither has a registrable domain.
    bool address = host.contains(u':');
    if (!address) {
        address = true;
        for (QChar c : host)
            address = address && (isDigit(c) || c == u'.');
    }
    if (address) {
        why = QStringLiteral("the host is an IP address, not a domain");
        return false;
    }
    result = registrable(host);
    return true;
}

} // namespace hostrake

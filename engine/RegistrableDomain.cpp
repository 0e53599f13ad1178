#include "RegistrableDomain.h"

#include <QFile>
#include <QUrl>

#include <array>
#include <cstring>

#include <idn2.h>
#include <libpsl.h>

namespace hostrake {

namespace {

constexpr qsizetype CacheLimit = 1 << 20;

inline unsigned code(char c)
{
    return uchar(c);
}
inline unsigned code(char16_t c)
{
    return c;
}

// What each ASCII character may be in a scheme or a host name.
enum CharKind : uchar { Letter = 1, Digit = 2, Hyphen = 4, Dot = 8, Plus = 16 };
constexpr std::array<uchar, 256> makeKinds()
{
    std::array<uchar, 256> kinds{};
    for (int c = 'a'; c <= 'z'; ++c)
        kinds[size_t(c)] = kinds[size_t(c - 32)] = Letter;
    for (int c = '0'; c <= '9'; ++c)
        kinds[size_t(c)] = Digit;
    kinds['-'] = Hyphen;
    kinds['.'] = Dot;
    kinds['+'] = Plus;
    return kinds;
}
constexpr std::array<uchar, 256> Kinds = makeKinds();

template <class Char> uchar kind(Char c)
{
    return code(c) < 256 ? Kinds[code(c)] : 0;
}

template <class Char> bool isAsciiLetter(Char c)
{
    return kind(c) & Letter;
}

template <class Char> bool isDigit(Char c)
{
    return kind(c) & Digit;
}

// "xn--" in any case at label start p of a text that ends at end.
template <class Char> bool isAceLabel(const Char* p, const Char* end)
{
    return end - p >= 4 && (code(p[0]) | 0x20) == 'x' && (code(p[1]) | 0x20) == 'n' &&
           p[2] == '-' && p[3] == '-';
}

// The length of the URL's "scheme:", 0 when it has none. A scheme is a
// letter, then letters, digits, '+', '-' or '.', then ':'; but digits alone
// after the colon, up to the end or a '/', '?' or '#', make a host and its
// port (example.org:8080/x), not a scheme.
template <class Char> qsizetype schemeLength(const Char* s, qsizetype n)
{
    if (n == 0 || !isAsciiLetter(s[0]))
        return 0;
    qsizetype i = 1;
    while (i < n && kind(s[i]))
        ++i;
    if (i == n || s[i] != ':')
        return 0;
    qsizetype p = i + 1;
    while (p < n && isDigit(s[p]))
        ++p;
    if (p > i + 1 && (p == n || s[p] == '/' || s[p] == '?' || s[p] == '#'))
        return 0;
    return i + 1;
}

// The host of the plain ASCII URL most lists hold (host[:port] at start, then
// a path, query or fragment or nothing), lower-cased, as QUrl gives it, in
// out (room for n characters); -1 when anything needs the full parser: user
// info, percent escapes, IDN labels, IP addresses, empty labels, odd ports.
template <class Char> qsizetype simpleHost(const Char* url, qsizetype n, qsizetype start, char* out)
{
    const Char* const end = url + n;
    const Char* p = url + start;
    const Char* lastLabel = p;
    if (isAceLabel(p, end))
        return -1; // IDN labels go to QUrl for their Unicode form
    char* o = out;
    uchar previous = Dot;
    for (; p != end; ++p) {
        const uchar k = kind(*p);
        if (k & (Letter | Digit | Hyphen)) {
            *o++ = char(code(*p) | (k & Letter ? 0x20 : 0));
        } else if (k & Dot) {
            // QUrl refuses empty labels and labels that start or end with '-'.
            if ((previous & (Dot | Hyphen)) || (p + 1 != end && p[1] == '-'))
                return -1;
            lastLabel = p + 1;
            if (isAceLabel(lastLabel, end))
                return -1;
            *o++ = '.';
        } else {
            break;
        }
        previous = k;
    }
    // A last label that starts with a digit may make an IPv4 address.
    const qsizetype size = o - out;
    if (size == 0 || (previous & (Dot | Hyphen)) || url[start] == '-' || !isAsciiLetter(*lastLabel))
        return -1;
    if (p != end && *p == ':') {
        const Char* digits = ++p;
        int port = 0;
        while (p != end && isDigit(*p) && port <= 65535)
            port = port * 10 + int(code(*p++) - '0');
        if (p == digits || port > 65535)
            return -1;
    }
    if (p != end && *p != '/' && *p != '?' && *p != '#')
        return -1;
    return size;
}

QString toQString(const char* text, qsizetype n)
{
    return QString::fromLatin1(text, n);
}
QString toQString(const char16_t* text, qsizetype n)
{
    return QString(reinterpret_cast<const QChar*>(text), n);
}

// The registrable domain by the ICANN rules alone: the public suffix is the
// longest ending of the host that is one, and the registrable domain is that
// suffix with one label more. Null when the host itself is a public suffix.
const char* icannRegistrable(const psl_ctx_st* psl, const char* host)
{
    const char* previous = nullptr;
    for (const char* p = host; p;) {
        if (psl_is_public_suffix2(psl, p, PSL_TYPE_ICANN))
            return previous;
        previous = p;
        const char* dot = std::strchr(p, '.');
        p = dot ? dot + 1 : nullptr;
    }
    return nullptr;
}

// A domain with its IDN labels in their ASCII form: IDNA 2008 where it
// applies, the lenient UTS 46 mapping where it does not (symbols that many
// registries still serve), the Unicode text when neither takes it.
QString toAscii(const QString& domain)
{
    bool ascii = true;
    for (QChar c : domain)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return domain;
    const QByteArray utf8 = domain.toUtf8();
    for (int flags : {IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL, IDN2_NFC_INPUT | IDN2_TRANSITIONAL}) {
        char* out = nullptr;
        if (idn2_to_ascii_8z(utf8.constData(), &out, flags) == IDN2_OK) {
            QString result = QString::fromLatin1(out);
            idn2_free(out);
            return result;
        }
    }
    const QByteArray ace = QUrl::toAce(domain, QUrl::IgnoreIDNWhitelist);
    return ace.isEmpty() ? domain : QString::fromLatin1(ace);
}

} // namespace

RegistrableDomain::RegistrableDomain(const RegistrableRules& rules)
    : m_rules(rules)
    , m_psl(rules.suffixList.isEmpty() ? psl_latest(nullptr)
                                       : psl_load_file(QFile::encodeName(rules.suffixList)))
{
    // psl_latest reads the system's list (Debian's publicsuffix package)
    // when it is newer than the one built into the library.
    if (!m_psl && rules.suffixList.isEmpty())
        m_psl = psl_builtin();
}

RegistrableDomain::~RegistrableDomain()
{
    if (m_psl && m_psl != psl_builtin())
        psl_free(const_cast<psl_ctx_st*>(m_psl));
}

QString RegistrableDomain::suffixListProblem(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    psl_ctx_st* psl = psl_load_file(QFile::encodeName(path));
    if (!psl)
        return QStringLiteral("not a public suffix list");
    // A binary (DAFSA) list cannot count its rules and gives -1.
    const bool empty = psl_suffix_count(psl) == 0;
    psl_free(psl);
    return empty ? QStringLiteral("holds no public suffix rules") : QString();
}

bool RegistrableDomain::reduce(QStringView url, QString& result, QString& why)
{
    url = url.trimmed();
    const Domain* domain = find(url.utf16(), url.size(), why);
    if (domain)
        result = domain->text;
    return domain;
}

bool RegistrableDomain::reduceLatin1(QByteArrayView url, QByteArrayView& result, QString& why)
{
    // Trimmed as QString::trimmed trims the Latin-1 text: ASCII white space,
    // NEL and no-break space.
    const auto space = [](char c) {
        const uchar u = uchar(c);
        return u == ' ' || (u >= '\t' && u <= '\r') || u == 0x85 || u == 0xA0;
    };
    const char* begin = url.data();
    const char* end = begin + url.size();
    while (begin != end && space(*begin))
        ++begin;
    while (end != begin && space(end[-1]))
        --end;
    const Domain* domain = find(begin, end - begin, why);
    if (domain)
        result = domain->utf8;
    return domain;
}

template <class Char>
const RegistrableDomain::Domain* RegistrableDomain::find(const Char* url, qsizetype n, QString& why)
{
    const qsizetype scheme = schemeLength(url, n);
    const bool slashes = n - scheme >= 2 && url[scheme] == '/' && url[scheme + 1] == '/';
    if (scheme == 0 || slashes) {
        if (m_buffer.size() < size_t(n))
            m_buffer.resize(size_t(n));
        const qsizetype size = simpleHost(url, n, slashes ? scheme + 2 : scheme, m_buffer.data());
        if (size > 0)
            return &registrable(QByteArrayView(m_buffer.data(), size));
    }
    // Everything else goes through the URL parser; a bare host as http://host.
    QString text = toQString(url, n);
    if (scheme == 0)
        text.prepend(slashes ? QStringLiteral("http:") : QStringLiteral("http://"));
    if (!parseHost(text, why))
        return nullptr;
    return &registrable(m_parsed);
}

bool RegistrableDomain::parseHost(const QString& url, QString& why)
{
    const QUrl parsed(url);
    QString host = parsed.isValid() ? parsed.host(QUrl::FullyEncoded) : QString();
    // Every IDN label in its Unicode form, whatever its top-level domain
    // (an IPv6 address, which fromAce refuses, stays as it is).
    if (!host.contains(u':'))
        host = QUrl::fromAce(host.toLatin1(), QUrl::IgnoreIDNWhitelist);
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
            address = address && (isDigit(c.unicode()) || c == u'.');
    }
    if (address) {
        why = QStringLiteral("the host is an IP address, not a domain");
        return false;
    }
    m_parsed = host.toUtf8();
    return true;
}

const RegistrableDomain::Domain& RegistrableDomain::registrable(QByteArrayView host)
{
    auto it = m_cache.constFind(QByteArray::fromRawData(host.data(), host.size()));
    if (it != m_cache.constEnd())
        return *it;
    if (m_cache.size() >= CacheLimit)
        m_cache.clear();
    const QByteArray key = host.toByteArray();
    const char* cut = nullptr;
    if (m_psl)
        cut = m_rules.icannOnly ? icannRegistrable(m_psl, key.constData())
                                : psl_registrable_domain(m_psl, key.constData());
    QString text = (cut ? QString::fromUtf8(cut) : QString::fromUtf8(key)).toLower();
    if (m_rules.ascii)
        text = toAscii(text);
    return *m_cache.insert(key, Domain{text, text.toUtf8()});
}

} // namespace hostrake

#include "RegistrableDomain.h"

#include <QFile>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include <idn2.h>
#include <libpsl.h>

namespace hostrake {

namespace {

constexpr qsizetype CacheLimit = 1 << 20;
// The longest host kept by the form it is written in: no DNS name is
// longer, and a longer one goes to the parser every time rather than fill
// the table.
constexpr qsizetype WrittenHostLimit = 1024;
constexpr size_t WrittenKeyRoom = 2 * WrittenHostLimit + 8;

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
constexpr std::array<char, 256> makeLowered()
{
    std::array<char, 256> lowered{};
    for (int c = 0; c < 256; ++c)
        lowered[size_t(c)] = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return lowered;
}
constexpr std::array<char, 256> Lowered = makeLowered();
// Pairs of neighbouring host characters (the kind before, shifted by four,
// or'ed with the kind after) that the fast scan leaves to QUrl: an empty
// label, a label that starts or ends with '-' (a host's first character
// follows a dot here), and "--", which IDN (xn--) labels hold.
constexpr std::array<uchar, 256> makeBadPairs()
{
    std::array<uchar, 256> bad{};
    bad[Dot << 4 | Dot] = bad[Hyphen << 4 | Dot] = 1;
    bad[Dot << 4 | Hyphen] = bad[Hyphen << 4 | Hyphen] = 1;
    return bad;
}
constexpr std::array<uchar, 256> BadPairs = makeBadPairs();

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

// Whether the authority ends at p with the host: an optional port (digits,
// up to 65535), then the end, a path, a query or a fragment.
template <class Char> Q_ALWAYS_INLINE bool endsAuthority(const Char* p, const Char* end)
{
    if (p != end && *p == ':') {
        const Char* digits = ++p;
        int port = 0;
        while (p != end && isDigit(*p) && port <= 65535)
            port = port * 10 + int(code(*p++) - '0');
        if (p == digits || port > 65535)
            return false;
    }
    return p == end || *p == '/' || *p == '?' || *p == '#';
}

// The host of the plain ASCII URL most lists hold (host[:port] at start, then
// a path, query or fragment or nothing), lower-cased, as QUrl gives it, in
// out (room for n characters); -1 when anything needs the full parser: user
// info, percent escapes, IDN labels, IP addresses, empty labels, odd ports.
// The scan has no branch per character but its end: lists are long.
template <class Char> qsizetype simpleHost(const Char* url, qsizetype n, qsizetype start, char* out)
{
    const Char* const end = url + n;
    const Char* p = url + start;
    char* o = out;
    uchar previous = Dot;
    uchar bad = 0;
    for (; p != end; ++p) {
        const uchar k = kind(*p);
        if (!(k & (Letter | Digit | Hyphen | Dot)))
            break;
        *o++ = Lowered[uchar(code(*p))];
        bad |= BadPairs[size_t(previous << 4 | k)];
        previous = k;
    }
    const qsizetype size = o - out;
    qsizetype lastLabel = size;
    while (lastLabel > 0 && out[lastLabel - 1] != '.')
        --lastLabel;
    // A last label that starts with a digit may make an IPv4 address.
    if (bad || size == 0 || (previous & (Dot | Hyphen)) || !(Kinds[uchar(out[lastLabel])] & Letter))
        return -1;
    // The parser refuses a label longer than 63 characters (no host); only
    // a longer host can hold one.
    if (size > 63) {
        qsizetype label = 0;
        for (qsizetype i = 0; i < size; ++i) {
            label = out[i] == '.' ? 0 : label + 1;
            if (label > 63)
                return -1;
        }
    }
    return endsAuthority(p, end) ? size : -1;
}

// A host that simpleHost leaves to the parser, made of letters, digits, '-',
// '.' and code units past ASCII, then what endsAuthority takes. The parser
// cuts the URL at the same places, so its host is this text whatever the
// rest of the URL holds, and what the parser makes of it can be kept by it.
// Writes each code unit as two bytes to out (room for WrittenKeyRoom);
// returns their size, or -1 for any other host and for one longer than
// WrittenHostLimit.
template <class Char>
qsizetype writtenHost(const Char* url, qsizetype n, qsizetype start, char* out)
{
    const Char* const end = url + n;
    const Char* const limit = url + std::min(n, start + WrittenHostLimit);
    const Char* p = url + start;
    char* o = out;
    for (; p != limit && (code(*p) >= 0x80 || (kind(*p) & (Letter | Digit | Hyphen | Dot))); ++p) {
        *o++ = char(code(*p) & 0xFF);
        *o++ = char(code(*p) >> 8);
    }
    return o != out && endsAuthority(p, end) ? o - out : -1;
}

// A hash of a short text, eight bytes at a time, folded to the tables' 32
// bits; the caller leaves room to read up to seven bytes past its end.
quint32 hashKey(QByteArrayView key)
{
    const char* p = key.data();
    qsizetype n = key.size();
    quint64 h = quint64(n) * 0x9E3779B97F4A7C15ull;
    for (; n >= 8; p += 8, n -= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    quint64 tail;
    std::memcpy(&tail, p, 8);
    tail = n ? qFromLittleEndian(tail) & (~0ull >> (64 - 8 * n)) : 0;
    h = (h ^ tail) * 0x94D049BB133111EBull;
    h ^= h >> 29;
    return quint32(h ^ (h >> 32));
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

// A table of hosts as written behind the reducers' own, which they consult
// only when theirs lacks a host, so the lock is seldom taken.
class ParsedHosts {
public:
    using Found = RegistrableDomain::Found;

    // Copies the entry of key into `into`; false when there is none.
    bool copy(QByteArrayView key, quint32 hash, RegistrableDomain::Table& into)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const qint32 entry = m_table.entryOf(key, hash);
        if (entry < 0)
            return false;
        const Found found = m_table.foundAt(entry);
        into.store(key, hash, found.utf8, *found.text, found.failed);
        return true;
    }
    void add(QByteArrayView key, quint32 hash, QByteArrayView utf8, const QString& text,
             bool failed)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_table.entryOf(key, hash) >= 0)
            return; // another thread parsed it meanwhile
        if (m_table.size() >= CacheLimit || m_table.bytes() > (size_t(1) << 30))
            m_table.clear();
        m_table.store(key, hash, utf8, text, failed);
    }

private:
    std::mutex m_mutex;
    RegistrableDomain::Table m_table;
};

RegistrableRules RegistrableDomain::sharingParsedHosts(RegistrableRules rules)
{
    rules.parsedHosts = std::make_shared<ParsedHosts>();
    return rules;
}

RegistrableDomain::RegistrableDomain(const RegistrableRules& rules)
    : m_rules(rules)
    , m_psl(rules.suffixList.isEmpty() ? psl_latest(nullptr)
                                       : psl_load_file(QFile::encodeName(rules.suffixList)))
{
    // psl_latest reads the system's list (Debian's publicsuffix package)
    // when it is newer than the one built into the library.
    if (!m_psl && rules.suffixList.isEmpty())
        m_psl = psl_builtin();
    m_writtenKey.resize(WrittenKeyRoom);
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
    Found found;
    if (!find(url.utf16(), url.size(), found, why))
        return false;
    result = *found.text;
    return true;
}

bool RegistrableDomain::reduceUtf8(QStringView url, QByteArrayView& result, QString& why)
{
    url = url.trimmed();
    Found found;
    if (!find(url.utf16(), url.size(), found, why))
        return false;
    result = found.utf8;
    return true;
}

bool RegistrableDomain::reduceByParser(QStringView url, QString& result, QString& why)
{
    url = url.trimmed();
    Found found;
    if (!parse(url.utf16(), url.size(), found, why))
        return false;
    result = *found.text;
    return true;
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
    Found found;
    if (!find(begin, end - begin, found, why))
        return false;
    result = found.utf8;
    return true;
}

template <class Char>
bool RegistrableDomain::find(const Char* url, qsizetype n, Found& found, QString& why)
{
    const qsizetype scheme = schemeLength(url, n);
    const bool slashes = n - scheme >= 2 && url[scheme] == '/' && url[scheme + 1] == '/';
    if (scheme != 0 && !slashes)
        return parse(url, n, found, why);
    if (m_buffer.size() < size_t(n) + 8)
        m_buffer.resize(size_t(n) + 8);
    const qsizetype start = slashes ? scheme + 2 : scheme;
    const qsizetype size = simpleHost(url, n, start, m_buffer.data());
    if (size > 0) {
        found = registrable(QByteArrayView(m_buffer.data(), size));
        return true;
    }
    const qsizetype key = writtenHost(url, n, start, m_writtenKey.data());
    if (key < 0)
        return parse(url, n, found, why);
    return findWritten(url + start, key / 2, key, found, why);
}

template <class Char>
bool RegistrableDomain::findWritten(const Char* host, qsizetype n, qsizetype keySize, Found& found,
                                    QString& why)
{
    const QByteArrayView key(m_writtenKey.data(), keySize);
    const quint32 hash = hashKey(key);
    qint32 entry = m_written.entryOf(key, hash);
    ParsedHosts* const shared = m_rules.parsedHosts.get();
    if (entry < 0 && shared) {
        makeRoom();
        if (shared->copy(key, hash, m_written))
            entry = m_written.entryOf(key, hash);
    }
    if (entry < 0) {
        // The parser is given the host alone, which it reads as in the whole
        // URL, and the parsed host goes into this table only: kept in m_hosts
        // as well, it would only spread that table's hosts further apart.
        if (parseHost(QStringLiteral("http://") + toQString(host, n), why)) {
            const qsizetype size = m_parsed.size();
            if (m_buffer.size() < size_t(size) + 8)
                m_buffer.resize(size_t(size) + 8);
            std::copy(m_parsed.cbegin(), m_parsed.cend(), m_buffer.begin());
            const QByteArrayView host(m_buffer.data(), size);
            const qint32 known = m_hosts.entryOf(host, hashKey(host));
            const QString text = known >= 0 ? *m_hosts.foundAt(known).text : domainOf(m_parsed);
            makeRoom();
            entry = m_written.store(key, hash, text.toUtf8(), text, false);
        } else {
            makeRoom();
            entry = m_written.store(key, hash, {}, why, true);
        }
        if (shared) {
            const Found made = m_written.foundAt(entry);
            shared->add(key, hash, made.utf8, *made.text, made.failed);
        }
    }
    found = m_written.foundAt(entry);
    if (!found.failed)
        return true;
    why = *found.text;
    return false;
}

template <class Char> bool RegistrableDomain::parseUrl(const Char* url, qsizetype n, QString& why)
{
    // A bare host as http://host.
    const qsizetype scheme = schemeLength(url, n);
    const bool slashes = n - scheme >= 2 && url[scheme] == '/' && url[scheme + 1] == '/';
    QString text = toQString(url, n);
    if (scheme == 0)
        text.prepend(slashes ? QStringLiteral("http:") : QStringLiteral("http://"));
    return parseHost(text, why);
}

// Everything the quick scans do not take goes through the URL parser.
template <class Char>
bool RegistrableDomain::parse(const Char* url, qsizetype n, Found& found, QString& why)
{
    if (!parseUrl(url, n, why))
        return false;
    if (m_buffer.size() < size_t(m_parsed.size()) + 8)
        m_buffer.resize(size_t(m_parsed.size()) + 8);
    std::copy(m_parsed.cbegin(), m_parsed.cend(), m_buffer.begin());
    found = registrable(QByteArrayView(m_buffer.data(), m_parsed.size()));
    return true;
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

RegistrableDomain::Found RegistrableDomain::registrable(QByteArrayView host)
{
    const quint32 hash = hashKey(host);
    qint32 entry = m_hosts.entryOf(host, hash);
    if (entry < 0) {
        const QString text = domainOf(host.toByteArray());
        makeRoom();
        entry = m_hosts.store(host, hash, text.toUtf8(), text, false);
    }
    return m_hosts.foundAt(entry);
}

QString RegistrableDomain::domainOf(const QByteArray& host) const
{
    const char* cut = nullptr;
    if (m_psl)
        cut = m_rules.icannOnly ? icannRegistrable(m_psl, host.constData())
                                : psl_registrable_domain(m_psl, host.constData());
    QString text = (cut ? QString::fromUtf8(cut) : QString::fromUtf8(host)).toLower();
    return m_rules.ascii ? toAscii(text) : text;
}

void RegistrableDomain::makeRoom()
{
    if (m_hosts.size() + m_written.size() >= CacheLimit ||
        m_hosts.bytes() + m_written.bytes() > (size_t(1) << 30)) {
        m_hosts.clear();
        m_written.clear();
    }
}

Q_ALWAYS_INLINE qint32 RegistrableDomain::Table::entryOf(QByteArrayView key, quint32 hash) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask; m_slots[slot].entry >= 0; slot = (slot + 1) & mask) {
        const qint32 entry = m_slots[slot].entry;
        quint32 size;
        std::memcpy(&size, m_entries.data() + entry, 4);
        if (m_slots[slot].hash == hash && size == quint32(key.size()) &&
            std::memcmp(m_entries.data() + entry + 12, key.data(), size_t(key.size())) == 0)
            return entry;
    }
    return -1;
}

Q_ALWAYS_INLINE RegistrableDomain::Found RegistrableDomain::Table::foundAt(qint32 entry) const
{
    quint32 header[3];
    std::memcpy(header, m_entries.data() + entry, sizeof header);
    const qint32 text = qint32(header[2]);
    return Found{QByteArrayView(m_entries.data() + entry + 12 + header[0], qsizetype(header[1])),
                 &m_texts[size_t(text < 0 ? ~text : text)], text < 0};
}

qint32 RegistrableDomain::Table::store(QByteArrayView key, quint32 hash, QByteArrayView utf8,
                                       const QString& text, bool failed)
{
    if (2 * (m_texts.size() + 1) > m_slots.size()) {
        // Grown at half full, so that probes stay short.
        std::vector<Slot> slots(2 * m_slots.size());
        const size_t mask = slots.size() - 1;
        for (const Slot& s : m_slots) {
            if (s.entry < 0)
                continue;
            size_t to = s.hash & mask;
            while (slots[to].entry >= 0)
                to = (to + 1) & mask;
            slots[to] = s;
        }
        m_slots.swap(slots);
    }
    const size_t mask = m_slots.size() - 1;
    size_t slot = hash & mask;
    while (m_slots[slot].entry >= 0)
        slot = (slot + 1) & mask;
    const qint32 entry = qint32(m_entries.size());
    // A failure's reason is kept as its text, with the index inverted.
    const qint32 index = qint32(m_texts.size());
    const quint32 header[3] = {quint32(key.size()), quint32(utf8.size()),
                               quint32(failed ? ~index : index)};
    m_entries.insert(m_entries.end(), reinterpret_cast<const char*>(header),
                     reinterpret_cast<const char*>(header) + sizeof header);
    m_entries.insert(m_entries.end(), key.begin(), key.end());
    m_entries.insert(m_entries.end(), utf8.begin(), utf8.end());
    m_texts.push_back(text);
    m_slots[slot] = Slot{hash, entry};
    return entry;
}

void RegistrableDomain::Table::clear()
{
    m_texts.clear();
    m_entries.clear();
    std::fill(m_slots.begin(), m_slots.end(), Slot{});
}

} // namespace hostrake

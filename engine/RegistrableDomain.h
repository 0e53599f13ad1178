#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

struct psl_ctx_st;

namespace hostrake {

class ParsedHosts;

// Which public suffix rules decide the registrable domain, and how it is
// written. The defaults are the batch command's plain --registrable.
struct RegistrableRules {
    // Every rule of the list (private ones such as github.io too), or only
    // the ICANN section's: foo.github.io stays whole, or gives github.io.
    bool icannOnly = false;
    // IDN labels of the result in their ASCII (punycode) form, not Unicode.
    bool ascii = false;
    // A public suffix list file in its published form; empty: the installed list.
    QString suffixList;
    // What the URL parser made of hosts as written, shared by the reducers
    // that copies of these rules make (one per thread of a run), so that
    // each such host is parsed once; none: each reducer parses its own.
    std::shared_ptr<ParsedHosts> parsedHosts;
};

// The reduction that --registrable asks for instead of the window's: the
// URL's host as a URL parser sees it (scheme, user info and port removed,
// IDN labels in their Unicode form, lower case), cut to its registrable
// domain by the public suffix list. A host that is itself a public suffix
// (localhost, github.io) is kept whole. A line without "scheme:" is read as
// a bare host (host[:port][/path]), as if "http://" stood before it.
class RegistrableDomain {
public:
    // The rules' suffix list must have passed suffixListProblem(); one that
    // cannot be loaded leaves every host whole.
    explicit RegistrableDomain(const RegistrableRules& rules = {});
    ~RegistrableDomain();
    RegistrableDomain(const RegistrableDomain&) = delete;
    RegistrableDomain& operator=(const RegistrableDomain&) = delete;

    // Why the suffix list file at path cannot be used, or the empty text.
    static QString suffixListProblem(const QString& path);
    // Rules given a table of parsed hosts of their own, for a run's threads.
    static RegistrableRules sharingParsedHosts(RegistrableRules rules);

    // Sets result and returns true, or returns false with why set when the
    // URL has no host or its host is an IP address.
    bool reduce(QStringView url, QString& result, QString& why);
    // The same for a URL of single-byte (Latin-1) characters, with the result
    // in UTF-8; it stays valid until the next call.
    bool reduceLatin1(QByteArrayView url, QByteArrayView& result, QString& why);

    // The same with the result in UTF-8, valid until the next call.
    bool reduceUtf8(QStringView url, QByteArrayView& result, QString& why);
    // The same as reduce() by the URL parser alone, as every URL that the
    // quick scans do not take is reduced: for checking them.
    bool reduceByParser(QStringView url, QString& result, QString& why);

private:
    friend class ParsedHosts;
    // The registrable domain of a URL's host, its UTF-8 and its text; or,
    // failed, why the URL has none (in text).
    struct Found {
        QByteArrayView utf8;
        const QString* text = nullptr;
        bool failed = false;
    };
    // Lists repeat their hosts; the suffix lookup costs far more than a
    // table of the hosts seen: open addressing with linear probing into one
    // block that holds, per host, its size, its domain's size and the index
    // of the domain's text (four bytes each), then the host and the domain
    // in UTF-8, so that a lookup reads one slot and one place in the block.
    class Table {
    public:
        Table()
            : m_slots(1024)
        {
        }
        // The entry of key, -1 when it has none.
        qint32 entryOf(QByteArrayView key, quint32 hash) const;
        Found foundAt(qint32 entry) const;
        // A new entry; the table grows first when half full.
        qint32 store(QByteArrayView key, quint32 hash, QByteArrayView utf8, const QString& text,
                     bool failed);
        void clear();
        qsizetype size() const { return qsizetype(m_texts.size()); }
        size_t bytes() const { return m_entries.size(); }

    private:
        struct Slot {
            quint32 hash = 0;
            qint32 entry = -1; // offset into m_entries; -1: empty
        };
        std::vector<Slot> m_slots;
        std::vector<char> m_entries;
        std::vector<QString> m_texts;
    };

    template <class Char> bool find(const Char* url, qsizetype size, Found& found, QString& why);
    // A URL that the quick scan leaves to the parser, by its host of size
    // code units as written (the key in m_writtenKey, of keySize bytes).
    template <class Char>
    bool findWritten(const Char* host, qsizetype size, qsizetype keySize, Found& found,
                     QString& why);
    template <class Char> bool parse(const Char* url, qsizetype size, Found& found, QString& why);
    // The host of the URL by the full URL parser, lower-case UTF-8 into
    // m_parsed; false when it is an IP address or missing (why set).
    template <class Char> bool parseUrl(const Char* url, qsizetype size, QString& why);
    bool parseHost(const QString& url, QString& why);
    Found registrable(QByteArrayView host);
    QString domainOf(const QByteArray& host) const;
    // Room in the tables for one more entry: both are emptied once they
    // hold as much as one table may.
    void makeRoom();

    const RegistrableRules m_rules;
    const psl_ctx_st* m_psl;
    // The host of the current URL, written here without an allocation per
    // URL, with eight bytes of room after it for the hash to read.
    std::vector<char> m_buffer;
    QByteArray m_parsed;
    // The hosts seen, lower-cased or as the parser gives them.
    Table m_hosts;
    // Hosts that the parser normalises (letters past ASCII, IDN labels, IP
    // addresses), kept by the code units the URL writes them with, and what
    // the parser made of them: a domain or a failure. Apart from m_hosts,
    // so that the hosts most lines have stay close together.
    Table m_written;
    std::vector<char> m_writtenKey;
};

} // namespace hostrake

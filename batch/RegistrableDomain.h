#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

struct psl_ctx_st;

namespace hostrake {

// The reduction that --registrable asks for instead of the window's: the
// URL's host as a URL parser sees it (scheme, user info and port removed,
// IDN labels in their Unicode form, lower case), cut to its registrable
// domain by the public suffix list. A host that is itself a public suffix
// (localhost, github.io) is kept whole.
class RegistrableDomain {
public:
    RegistrableDomain();
    ~RegistrableDomain();
    RegistrableDomain(const RegistrableDomain&) = delete;
    RegistrableDomain& operator=(const RegistrableDomain&) = delete;

    // Sets result and returns true, or returns false with why set when the
    // URL has no host or its host is an IP address.
    bool reduce(QStringView url, QString& result, QString& why);

private:
    void takeHost(QStringView url); // into m_host
    const QString& registrable(const QString& host);

    const psl_ctx_st* m_psl;
    QString m_host;
    // Lists repeat their hosts; the suffix lookup costs far more than this.
    QHash<QString, QString> m_cache;
};

} // namespace hostrake

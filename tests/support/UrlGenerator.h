#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>

namespace hostrake::bench {

// A seeded, realistic mix of URLs: several schemes, www and other first
// labels, ports, queries, paths, IP hosts and a few odd cases. About
// distinctShare of the URLs name a host not seen before.
// Host numbers start at firstHost, so chunks made with different first hosts
// name different hosts.
inline QStringList generateUrls(int count, double distinctShare = 0.15, std::uint32_t seed = 12345,
                                int firstHost = 0)
{
    std::mt19937 rng(seed);
    // Scheme and first-label variants multiply the distinct results by about
    // three, so the host pool is a third of the wanted share.
    const int hosts = std::max(1, int(count * distinctShare / 3));
    std::uniform_int_distribution<int> host(0, hosts - 1);
    std::uniform_int_distribution<int> pct(0, 99);
    static const char* const firstLabels[] = {"www",  "www", "www",  "mail", "news",
                                              "blog", "m",   "shop", "api",  "cdn"};
    static const char* const tlds[] = {"com", "org", "net", "co.uk", "de", "io", "info"};
    static const char* const schemes[] = {"http://", "http://", "http://",
                                          "http://", "HTTP://", "https://"};
    static const char* const paths[] = {
        "/", "/index.html", "/blog/2024/05/post-title", "/a/b/c?x=1&y=2", "/#/books", ""};

    QStringList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int h = firstHost + host(rng);
        const int kind = pct(rng);
        QString url;
        if (kind < 3) {
            url = QStringLiteral("http://%1.%2.%3.%4/admin")
                      .arg(10 + h % 200)
                      .arg(h / 200 % 256)
                      .arg(h % 256)
                      .arg(h % 7);
        } else if (kind < 5) {
            url = QStringLiteral("www.site%1.com/page").arg(h);
        } else if (kind < 6 && pct(rng) < 10) {
            url = (pct(rng) % 2) ? QStringLiteral("http://")
                                 : QStringLiteral("http://www.site%1.org//").arg(h);
        } else {
            url = QString::fromLatin1(schemes[pct(rng) % 6]) +
                  QString::fromLatin1(firstLabels[pct(rng) % 10]) +
                  QStringLiteral(".site%1.").arg(h) + QString::fromLatin1(tlds[h % 7]);
            if (pct(rng) < 5)
                url += QStringLiteral(":8080");
            url += QString::fromLatin1(paths[pct(rng) % 6]);
        }
        out.append(url);
    }
    return out;
}

} // namespace hostrake::bench

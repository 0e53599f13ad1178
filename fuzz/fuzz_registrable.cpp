// The registrable-domain reduction on any text: no crash, a result whenever
// it reports one, and the same answer from a reducer whose tables have seen
// the other inputs as from the URL parser alone, for the text as UTF-16 and,
// when it is Latin-1, as bytes.
#include "RegistrableDomain.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace hostrake;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RegistrableDomain cached;
    RegistrableDomain parser;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Odd inputs are read as Latin-1, so that the bytes path is tried too.
    const bool latin1 = size % 2 == 1;
    const QString url = latin1 ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
    QString a, b, whyA, whyB;
    const bool okA = cached.reduce(url, a, whyA);
    const bool okB = parser.reduceByParser(url, b, whyB);
    if (okA != okB || (okA && (a != b || a.isEmpty())) || (!okA && whyA != whyB))
        std::abort();
    if (latin1) {
        QByteArrayView utf8;
        QString why;
        const bool ok = cached.reduceLatin1(bytes, utf8, why);
        if (ok != okA || (ok && utf8 != a.toUtf8()) || (!ok && why != whyA))
            std::abort();
    }
    return 0;
}

// The registrable-domain reduction on any text: no crash, a result whenever
// it reports one, and the same answer from a fresh reducer as from one whose
// cache has seen the other inputs.
#include "RegistrableDomain.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace hostrake;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RegistrableDomain cached;
    RegistrableDomain fresh;
    const QString url = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString a, b, whyA, whyB;
    const bool okA = cached.reduce(url, a, whyA);
    const bool okB = fresh.reduce(url, b, whyB);
    if (okA != okB || (okA && (a != b || a.isEmpty())) || (!okA && whyA.isEmpty()))
        std::abort();
    return 0;
}

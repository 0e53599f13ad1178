#pragma once

#include <QtGlobal>

#include <cstring>

namespace hostrake {

// A fast hash for short keys such as host names: 8 bytes at a time, mixed by
// multiplication. Not seeded: the keys come from the user's own files.
inline quint32 ShortKeyHash(const char* p, qsizetype n)
{
    constexpr quint64 M = 0x9E3779B97F4A7C15ull;
    const qsizetype whole = n;
    quint64 h = quint64(n) * M;
    for (; n >= 8; p += 8, n -= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * M;
        h ^= h >> 29;
    }
    if (n > 0) {
        // The last n bytes as the low bytes of a word, read without a byte
        // loop: whole words that end with them where the key is long enough.
        quint64 w = 0;
        if (whole >= 8) {
            std::memcpy(&w, p + n - 8, 8);
            w >>= 8 * (8 - n);
        } else if (n >= 4) {
            quint32 low, high;
            std::memcpy(&low, p, 4);
            std::memcpy(&high, p + n - 4, 4);
            w = low | (quint64(high) << (8 * (n - 4)));
        } else {
            w = quint64(uchar(p[0])) | (quint64(uchar(p[n / 2])) << (8 * (n / 2))) |
                (quint64(uchar(p[n - 1])) << (8 * (n - 1)));
        }
        h = (h ^ w) * M;
    }
    h ^= h >> 32;
    h *= M;
    return quint32(h >> 32);
}

} // namespace hostrake

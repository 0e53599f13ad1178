#pragma once

#include <QtGlobal>

#include <cstring>

namespace hostrake {

// A fast hash for short keys such as host names: 8 bytes at a time, mixed by
// multiplication. Not seeded: the keys come from the user's own files.
inline quint32 ShortKeyHash(const char* p, qsizetype n)
{
    constexpr quint64 M = 0x9E3779B97F4A7C15ull;
    quint64 h = quint64(n) * M;
    for (; n >= 8; p += 8, n -= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * M;
        h ^= h >> 29;
    }
    if (n > 0) {
        quint64 w = 0;
        std::memcpy(&w, p, size_t(n));
        h = (h ^ w) * M;
    }
    h ^= h >> 32;
    h *= M;
    return quint32(h >> 32);
}

} // namespace hostrake

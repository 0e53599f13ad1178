#include "HugePages.h"

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

#include <cstdint>

namespace hostrake {

namespace {

enum class Backing { Later, Now };

void advise(void* data, qsizetype bytes, Backing backing)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t Huge = std::uintptr_t(2) << 20;
    if (bytes < 4 * qsizetype(Huge))
        return;
    // Only the whole huge pages inside the buffer: the advice applies to
    // whole pages, and the bytes around it may belong to other allocations.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + Huge - 1) & ~(Huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(bytes)) & ~(Huge - 1);
    if (end <= begin)
        return;
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // advice only
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23; // the value of every Linux architecture
#endif
    // A kernel without it refuses (EINVAL); the pages then come on first write.
    if (backing == Backing::Now)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
    Q_UNUSED(backing);
#endif
}

} // namespace

void AdviseHugePages(void* data, qsizetype bytes)
{
    advise(data, bytes, Backing::Later);
}

void PrefaultHugePages(void* data, qsizetype bytes)
{
    advise(data, bytes, Backing::Now);
}

} // namespace hostrake

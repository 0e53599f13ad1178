#include "HugeBuffer.h"

#include "HugePages.h"

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

#include <cstdlib>
#include <cstring>
#include <new>

namespace hostrake {

namespace {

// From this size on a buffer is a mapping of its own.
constexpr qsizetype MappedBytes = qsizetype(8) << 20;

} // namespace

HugeBuffer::~HugeBuffer()
{
#if defined(Q_OS_LINUX)
    if (m_mapped) {
        munmap(m_data, size_t(m_size));
        return;
    }
#endif
    std::free(m_data);
}

void HugeBuffer::release()
{
#if defined(Q_OS_LINUX)
    if (m_mapped)
        munmap(m_data, size_t(m_size));
    else
#endif
        std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_mapped = false;
}

void HugeBuffer::grow(qsizetype size)
{
    if (size <= m_size)
        return;
#if defined(Q_OS_LINUX)
    if (size >= MappedBytes) {
        void* p = m_mapped ? mremap(m_data, size_t(m_size), size_t(size), MREMAP_MAYMOVE)
                           : mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        char* const bytes = static_cast<char*>(p);
        // Only the new part is backed now: the old one came along as it was.
        const qsizetype kept = m_mapped ? m_size : 0;
        AdviseHugePages(bytes, size);
        PrefaultHugePages(bytes + kept, size - kept);
        if (!m_mapped) {
            std::memcpy(bytes, m_data, size_t(m_size)); // a few megabytes at most
            std::free(m_data);
        }
        m_data = bytes;
        m_size = size;
        m_mapped = true;
        return;
    }
#endif
    void* p = std::realloc(m_data, size_t(size));
    if (!p)
        throw std::bad_alloc();
    m_data = static_cast<char*>(p);
    m_size = size;
}

} // namespace hostrake

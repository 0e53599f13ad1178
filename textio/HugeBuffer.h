#pragma once

#include <QtGlobal>

namespace hostrake {

// A byte buffer that may grow to hundreds of megabytes, for a reader that
// holds one very long line. Past a few megabytes it is a mapping of its own,
// which grows in place (Linux mremap moves page tables, not bytes), is
// advised onto huge pages and has each new part backed in one call: holding
// n bytes then costs about what writing n bytes costs, however often it grew.
// Smaller sizes, and other systems, use the ordinary heap.
class HugeBuffer {
public:
    HugeBuffer() = default;
    ~HugeBuffer();
    HugeBuffer(const HugeBuffer&) = delete;
    HugeBuffer& operator=(const HugeBuffer&) = delete;

    char* data() { return m_data; }
    const char* constData() const { return m_data; }
    qsizetype size() const { return m_size; }

    // Grows to size bytes (never shrinks); the bytes held stay. Throws
    // std::bad_alloc when the memory is not there.
    void grow(qsizetype size);
    // Gives all the memory back; the buffer is empty.
    void release();

private:
    char* m_data = nullptr;
    qsizetype m_size = 0;
    bool m_mapped = false;
};

} // namespace hostrake

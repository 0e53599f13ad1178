#pragma once

#include <QtGlobal>

class QIODevice;

namespace hostrake {

// A byte source that can tell whether a read would wait, for a device that
// reads through another (a decompressing one): it answers from what it holds
// and from the device below it.
class ReadySource {
public:
    virtual ~ReadySource() = default;
    // As ReadyBytes().
    virtual qint64 readyBytes() const = 0;
    // As WaitReady(); this one does not wait.
    virtual bool waitReady(int msecs)
    {
        Q_UNUSED(msecs);
        return readyBytes() != 0;
    }
};

// How many bytes a read from device returns now without waiting: 0 when a
// read would wait for a writer (an empty pipe, terminal or socket), -1 when
// it never waits or cannot tell (a regular file, a buffer, a device whose
// descriptor does not answer).
qint64 ReadyBytes(const QIODevice& device);

// The same for an open descriptor.
qint64 DescriptorReadyBytes(int fd);

// Waits up to msecs until a read from device would not wait (bytes or the
// end of the input have come); false when the time ran out or it cannot tell.
bool WaitReady(QIODevice& device, int msecs);

} // namespace hostrake

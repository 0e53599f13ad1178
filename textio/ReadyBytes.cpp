/*
 * Tells whether a read would wait. A ReadySource answers for itself; otherwise the descriptor of a
 * sequential QFileDevice is asked through FIONREAD or poll.
 */
#include "ReadyBytes.h"

#include <QFileDevice>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

namespace hostrake {

qint64 DescriptorReadyBytes(int fd)
{
    struct stat status {};
    // A regular file never waits, and a bad descriptor cannot tell, so both give -1.
    if (fd < 0 || ::fstat(fd, &status) != 0 || S_ISREG(status.st_mode))
        return -1;
    int ready = 0;
    if (::ioctl(fd, FIONREAD, &ready) != 0)
        return -1; // /dev/zero and other devices that do not tell
    return ready;
}

qint64 ReadyBytes(const QIODevice& device)
{
    if (const auto* source = dynamic_cast<const ReadySource*>(&device))
        return source->readyBytes();
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    // A device with no file descriptor, or one that is not sequential, cannot tell.
    if (!file || !device.isSequential())
        return -1;
    const qint64 ready = DescriptorReadyBytes(file->handle());
    // Bytes the device itself buffered come first.
    return ready < 0 ? -1 : ready + device.bytesAvailable();
}

bool WaitReady(QIODevice& device, int msecs)
{
    if (auto* source = dynamic_cast<ReadySource*>(&device))
        return source->waitReady(msecs);
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    if (!file || file->handle() < 0)
        return false;
    pollfd fd{file->handle(), POLLIN, 0};
    // Zero means the time ran out and -1 means poll failed; both give false.
    return ::poll(&fd, 1, msecs) > 0;
}

} // namespace hostrake

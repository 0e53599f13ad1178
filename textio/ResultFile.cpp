#include "ResultFile.h"

#include "EventPump.h"
#include "RuntimeFailure.h"

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <future>
#include <system_error>

namespace hostrake {

namespace {

// Numbers of the failures a save can report, next to the common ones.
constexpr int BadFileNameOrNumber = 52;
constexpr int DiskFull = 61;

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

RuntimeFailure notOpen()
{
    return {BadFileNameOrNumber, QStringLiteral("Bad file name or number")};
}

RuntimeFailure openFailure(int error)
{
    return {FailureNumber::PathFileAccessError, reason(error)};
}

RuntimeFailure writeFailure(int error)
{
    return {error == ENOSPC || error == EDQUOT ? DiskFull : FailureNumber::DeviceIOError,
            reason(error)};
}

// The names of the temporary files that exist on the disk and are not yet
// renamed over their targets, for removeUnfinished(). A slot is free (0),
// being filled (1) or holds a name (2); a signal handler reads only names.
constexpr int NameSlots = 16;
char g_names[NameSlots][PATH_MAX];
std::atomic<int> g_slotState[NameSlots];

int rememberName(const QByteArray& name) noexcept
{
    if (name.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < NameSlots; ++i) {
        int free = 0;
        if (g_slotState[i].compare_exchange_strong(free, 1)) {
            std::memcpy(g_names[i], name.constData(), size_t(name.size()) + 1);
            g_slotState[i].store(2);
            return i;
        }
    }
    return -1; // not remembered: only a signal could leave it behind
}

void forgetName(int& slot) noexcept
{
    if (slot >= 0)
        g_slotState[slot].store(0);
    slot = -1;
}

// target plus a dot and six random letters or digits.
QByteArray temporaryName(const QByteArray& target)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = target + '.';
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    return name;
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.first(slash);
}

// Gives the new file that is about to replace the target the target's owner
// (where the user may set it: others refuse with EPERM, which leaves the new
// file the user's own) and its permission bits, which would otherwise come
// from the umask (a read-only file saved by the superuser came back
// writable). Set-id and sticky bits are not carried over to new content. A
// target that does not exist yet keeps the new file's own mode.
void keepOwnerAndMode(const QByteArray& target, int newFile)
{
    struct stat old {};
    if (::stat(target.constData(), &old) != 0 || !S_ISREG(old.st_mode))
        return;
    // Owner first: a change of owner may clear mode bits.
    if (::fchown(newFile, old.st_uid, old.st_gid) != 0 &&
        ::fchown(newFile, uid_t(-1), old.st_gid) != 0) {
        // Neither the owner nor the group may be set by this user: the new
        // file stays the user's own.
    }
    ::fchmod(newFile, old.st_mode & 0777);
}

} // namespace

ResultFile::ResultFile(QString path)
    : m_path(std::move(path))
{
}

ResultFile::~ResultFile()
{
    discard();
}

void ResultFile::open()
{
    discard();
    m_written = 0;
    m_target = QFile::encodeName(m_path);
    if (m_target.isEmpty())
        throw openFailure(ENOENT);
    struct stat st {};
    const bool exists = ::stat(m_target.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        throw openFailure(EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a pipe: a temporary file renamed over it would put a
        // regular file in its place wherever the folder is writable (as /dev
        // is for the superuser), so it is written in place.
        const int fd = ::open(m_target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            throw openFailure(errno);
        m_fd = fd;
        m_direct = true;
        return;
    }
    // A read-only file is not replaced, although its folder would allow it.
    if (exists && ::access(m_target.constData(), W_OK) != 0)
        throw openFailure(errno);

    const QByteArray folder = folderOf(m_target);
    int error = fault(Step::Create);
    if (error == 0) {
        // Unnamed until commit: a process killed while writing leaves nothing.
        m_fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        m_anonymous = m_fd >= 0;
        error = m_fd >= 0 ? 0 : errno;
        // File systems without unnamed files get a named one.
        for (int tries = 0;
             m_fd < 0 && tries < 100 &&
             (error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == EEXIST);
             ++tries) {
            m_temporary = temporaryName(m_target);
            m_slot = rememberName(m_temporary);
            m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            error = m_fd >= 0 ? 0 : errno;
            if (m_fd < 0) {
                forgetName(m_slot);
                m_temporary.clear();
            }
        }
    }
    if (m_fd < 0) {
        throw RuntimeFailure(FailureNumber::PathFileAccessError,
                             QStringLiteral("Cannot create a temporary file in %1: %2")
                                 .arg(QFile::decodeName(folder), reason(error)));
    }
}

void ResultFile::write(const char* data, qsizetype size)
{
    if (m_fd < 0)
        throw notOpen();
    // A short write (the disk filled part-way) is followed by one for the
    // rest, which then fails with the system's reason.
    while (size > 0) {
        const int injected = fault(Step::Write);
        const ssize_t written =
            injected != 0 ? (errno = injected, -1)
                          : ::write(m_fd, data, size_t(qMin<qsizetype>(size, qsizetype(1) << 30)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            discard();
            throw writeFailure(error);
        }
        data += written;
        size -= written;
        m_written += written;
    }
}

void ResultFile::commit()
{
    if (m_fd < 0)
        throw notOpen();
    afterFinish(finish());
}

void ResultFile::commit(EventPump& pump)
{
    if (m_fd < 0)
        throw notOpen();
    if (m_written <= BackgroundFinishBytes) {
        commit();
        return;
    }
    // Only the worker touches the file until it is done; the caller waits
    // for it, so the object outlives the worker's use of it.
    std::future<int> done;
    try {
        done = std::async(std::launch::async, [this] { return finish(); });
    } catch (const std::system_error&) {
        afterFinish(finish()); // no thread to be had: finish here
        return;
    }
    while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        pump.yield();
    afterFinish(done.get());
}

int ResultFile::finish() noexcept
{
    auto closeFile = [this]() {
        const int injected = fault(Step::Close);
        const int result = ::close(m_fd);
        m_fd = -1;
        return injected != 0 ? injected : result != 0 && errno != EINTR ? errno : 0;
    };
    if (m_direct)
        return closeFile();
    keepOwnerAndMode(m_target, m_fd);
    // The content must be on the disk before it replaces the old one: after
    // a crash the name would otherwise point at a file cut short or empty.
    int error = fault(Step::Sync);
    if (error == 0 && ::fdatasync(m_fd) != 0 && errno != EINVAL)
        error = errno; // EINVAL: the file system has nothing to flush
    if (error != 0)
        return error;
    if (m_anonymous) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        error = EEXIST;
        for (int tries = 0; error == EEXIST && tries < 100; ++tries) {
            m_temporary = temporaryName(m_target);
            m_slot = rememberName(m_temporary);
            error = fault(Step::Link);
            if (error == 0 && ::linkat(AT_FDCWD, self.constData(), AT_FDCWD,
                                       m_temporary.constData(), AT_SYMLINK_FOLLOW) != 0)
                error = errno;
            if (error != 0) {
                forgetName(m_slot);
                m_temporary.clear();
            }
        }
        if (error != 0)
            return error;
    }
    if ((error = closeFile()) != 0)
        return error;
    error = fault(Step::Rename);
    if (error == 0 && ::rename(m_temporary.constData(), m_target.constData()) != 0)
        error = errno;
    if (error != 0)
        return error;
    forgetName(m_slot);
    m_temporary.clear();
    // The rename itself reaches the disk with its folder; the new content is
    // in place whether or not this succeeds.
    const int folder = ::open(folderOf(m_target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return 0;
}

void ResultFile::afterFinish(int error)
{
    if (error != 0) {
        discard();
        throw writeFailure(error);
    }
    discard();
}

void ResultFile::discard() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
    forgetName(m_slot);
    m_anonymous = false;
    m_direct = false;
}

void ResultFile::removeUnfinished() noexcept
{
    for (int i = 0; i < NameSlots; ++i) {
        if (g_slotState[i].load() == 2)
            ::unlink(g_names[i]);
    }
}

namespace {

void endBySignal(int signal)
{
    ResultFile::removeUnfinished();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void ResultFile::removeUnfinishedOnSignals()
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        if (std::signal(signal, endBySignal) == SIG_IGN)
            std::signal(signal, SIG_IGN);
    }
}

} // namespace hostrake

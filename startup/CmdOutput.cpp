#include "CmdOutput.h"

#include "RuntimeFailure.h"
#include "Utf8Tail.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace hostrake {

namespace {

constexpr int ReadSize = 1024;
constexpr int WaitSliceMs = 50;

// One open descriptor, closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return m_fd; }
    int& ref() { return m_fd; }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// Moves a pipe end above the standard streams. With 0, 1 or 2 closed in
// this process the pipe could land on one of them, and the child's own
// redirections would then overwrite it before it is used.
bool keepAboveStandardStreams(int& fd)
{
    if (fd > 2)
        return true;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (moved < 0)
        return false;
    ::close(fd);
    fd = moved;
    return true;
}

// Starts the child with its streams joined to writeFd as asked; returns the
// child's id, or -1 when it cannot be started.
pid_t spawnChild(const QStringList& arguments, int writeFd, bool captureStdOut, bool captureStdErr)
{
    std::vector<QByteArray> encoded;
    encoded.reserve(size_t(arguments.size()));
    for (const QString& argument : arguments)
        encoded.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    argv.reserve(encoded.size() + 1);
    for (QByteArray& argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    // Both pipe ends are close-on-exec: the child keeps only the copies made
    // here on its standard streams, so the pipe ends as soon as the child
    // (and whatever it starts) lets go of them.
    bool prepared = true;
    if (captureStdOut)
        prepared = prepared && posix_spawn_file_actions_adddup2(&actions, writeFd, 1) == 0;
    else
        prepared = prepared &&
                   posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0;
    if (captureStdErr)
        prepared = prepared && posix_spawn_file_actions_adddup2(&actions, writeFd, 2) == 0;
    else
        prepared = prepared &&
                   posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0;
    prepared =
        prepared && posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0;

    pid_t pid = -1;
    // posix_spawnp reports a program it cannot find or run through its
    // result (ENOENT, EACCES, ...), not through errno.
    if (!prepared || posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Owns the read end and the child while the output is read: whatever way
// the reading ends, the descriptor is closed and the child reaped, so no
// descriptor leaks and no zombie stays behind. A child still running then
// (a bound ended the capture, or it closed its streams and runs on) is
// killed first, so the wait is never longer than its death takes.
class RunningChild {
public:
    RunningChild(Fd& readEnd, pid_t pid)
        : m_readEnd(readEnd)
        , m_pid(pid)
    {
    }
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;
    ~RunningChild()
    {
        m_readEnd.reset();
        int status = 0;
        pid_t reaped;
        while ((reaped = ::waitpid(m_pid, &status, WNOHANG)) < 0 && errno == EINTR) {
        }
        if (reaped != 0)
            return;
        ::kill(m_pid, SIGKILL);
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }

private:
    Fd& m_readEnd;
    pid_t m_pid;
};

// Turns the output into text read by read. A UTF-8 sequence cut off at the
// end of a read is held back and completed by the next one, so a character
// split between two reads comes out whole. (QStringDecoder keeps such state
// too, but Qt 6.4 drops the byte that follows a broken sequence held over
// from the previous call; decoding only complete sequences avoids that.)
class Utf8Stream {
public:
    QString feed(QByteArrayView bytes)
    {
        m_pending.append(bytes.data(), bytes.size());
        const qsizetype complete = m_pending.size() - Utf8IncompleteTail(m_pending);
        QString text = QString::fromUtf8(m_pending.constData(), complete);
        m_pending.remove(0, complete);
        return text;
    }
    // Bytes still held at the end of the output: a broken sequence, which
    // becomes a replacement character rather than vanishing.
    QString finish()
    {
        QString text = QString::fromUtf8(m_pending);
        m_pending.clear();
        return text;
    }

private:
    QByteArray m_pending;
};

} // namespace

QString GetCommandOutput(const QString& commandLine, bool captureStdOut, bool captureStdErr,
                         const CaptureBounds& bounds)
{
    if (!captureStdOut && !captureStdErr)
        throw RuntimeFailure::invalidArgument();

    int fds[2] = {-1, -1};
    const QDeadlineTimer deadline(bounds.maxMilliseconds);
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return {};
    Fd readEnd(fds[0]);
    Fd writeEnd(fds[1]);
    if (!keepAboveStandardStreams(readEnd.ref()) || !keepAboveStandardStreams(writeEnd.ref()))
        return {};

    const QStringList arguments = QProcess::splitCommand(commandLine);
    const pid_t pid = arguments.isEmpty()
                          ? pid_t(-1)
                          : spawnChild(arguments, writeEnd.get(), captureStdOut, captureStdErr);
    // The parent's write end goes before the first read, or the pipe would
    // never report its end.
    writeEnd.reset();
    if (pid < 0)
        return FailedToStartText();

    const RunningChild child(readEnd, pid);
    QString result;
    Utf8Stream decoder;
    char buffer[ReadSize];
    qsizetype left = bounds.maxBytes;
    while (left > 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        // Short waits, so that window events keep running.
        pollfd ready{readEnd.get(), POLLIN, 0};
        const int waitMs = int(qBound<qint64>(0, deadline.remainingTime(), qint64(WaitSliceMs)));
        if (::poll(&ready, 1, waitMs) == 0)
            continue;
        const ssize_t n = ::read(readEnd.get(), buffer, size_t(qMin<qsizetype>(ReadSize, left)));
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) // end of the pipe, or a read error
            break;
        left -= n;
        result += decoder.feed(QByteArrayView(buffer, n));
    }
    result += decoder.finish();
    return result;
}

} // namespace hostrake

#include "ResultFile.h"

#include "EventPump.h"
#include "RuntimeFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <system_error>

namespace hostrake {

namespace {

// Numbers of the failures a save can report, next to the common ones.
constexpr int BadFileNameOrNumber = 52;
constexpr int DiskFull = 61;

RuntimeFailure notOpen()
{
    return {BadFileNameOrNumber, QStringLiteral("Bad file name or number")};
}

RuntimeFailure openFailure(const QFileDevice& file)
{
    return {FailureNumber::PathFileAccessError, file.errorString()};
}

RuntimeFailure writeFailure(const QFileDevice& file)
{
    return {file.error() == QFileDevice::ResourceError ? DiskFull : FailureNumber::DeviceIOError,
            file.errorString()};
}

// True for an existing entry that is neither a regular file nor a folder:
// a character device such as /dev/full, a pipe or a socket.
bool isSpecialFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

// Gives the new file that is about to replace the target the target's owner
// (where the user may set it: others refuse with EPERM, which leaves the new
// file the user's own) and its permission bits, which QSaveFile would
// otherwise rebuild from what the current user may do (a read-only file saved
// by the superuser came back writable). Set-id and sticky bits are not
// carried over to new content. A target that does not exist yet keeps the
// new file's own mode.
void keepOwnerAndMode(const QString& target, int newFile)
{
    struct stat old {};
    if (newFile < 0 || ::stat(QFile::encodeName(target).constData(), &old) != 0 ||
        !S_ISREG(old.st_mode))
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
    constexpr QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    if (isSpecialFile(m_path)) {
        // A temporary file renamed over it would put a regular file in the
        // device's place wherever the folder is writable (as /dev is for the
        // superuser): write to it in place.
        auto file = std::make_unique<QFile>(m_path);
        if (!file->open(mode))
            throw openFailure(*file);
        m_file = std::move(file);
        return;
    }
    auto file = std::make_unique<QSaveFile>(m_path);
    file->setDirectWriteFallback(true);
    if (!file->open(mode))
        throw openFailure(*file);
    m_file = std::move(file);
}

void ResultFile::write(const char* data, qsizetype size)
{
    if (!m_file)
        throw notOpen();
    if (size == 0)
        return;
    // A short write (the disk filled part-way) sets no error; writing the
    // rest then fails with the system's reason ("No space left on device").
    while (size > 0) {
        const qint64 written = m_file->write(data, size);
        if (written <= 0) {
            const RuntimeFailure failure = writeFailure(*m_file);
            discard();
            throw failure;
        }
        data += written;
        size -= written;
        m_written += written;
    }
}

void ResultFile::commit()
{
    if (!m_file)
        throw notOpen();
    if (auto* save = qobject_cast<QSaveFile*>(m_file.get()))
        keepOwnerAndMode(m_path, save->handle());
    afterFinish(finish(*m_file));
}

void ResultFile::commit(EventPump& pump)
{
    if (!m_file)
        throw notOpen();
    if (m_written <= BackgroundFinishBytes) {
        commit();
        return;
    }
    if (auto* save = qobject_cast<QSaveFile*>(m_file.get()))
        keepOwnerAndMode(m_path, save->handle());
    // Only the worker touches the file until it is done; the caller waits
    // for it, so the file outlives the worker's use of it.
    QFileDevice* file = m_file.get();
    std::future<bool> done;
    try {
        done = std::async(std::launch::async, [file] { return finish(*file); });
    } catch (const std::system_error&) {
        afterFinish(finish(*file)); // no thread to be had: finish here
        return;
    }
    while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        pump.yield();
    afterFinish(done.get());
}

bool ResultFile::finish(QFileDevice& file)
{
    // A QSaveFile flushes the temporary file to the disk and renames it over
    // the target; a failed rename leaves the target as it was and removes
    // the temporary file.
    if (auto* save = qobject_cast<QSaveFile*>(&file))
        return save->commit();
    file.close();
    return file.error() == QFileDevice::NoError;
}

void ResultFile::afterFinish(bool done)
{
    if (!done) {
        const RuntimeFailure failure = writeFailure(*m_file);
        m_file.reset();
        throw failure;
    }
    m_file.reset();
}

void ResultFile::discard() noexcept
{
    if (!m_file)
        return;
    if (auto* save = qobject_cast<QSaveFile*>(m_file.get())) {
        // cancelWriting() then commit() removes the temporary file, or just
        // closes the target when it was opened in place; it is the documented
        // way to give up a QSaveFile without touching the target.
        save->cancelWriting();
        save->commit();
    } else {
        m_file->close();
    }
    m_file.reset();
}

} // namespace hostrake

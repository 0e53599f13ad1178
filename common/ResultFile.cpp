#include "ResultFile.h"

#include "RuntimeFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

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
    }
}

void ResultFile::commit()
{
    if (!m_file)
        throw notOpen();
    bool done = false;
    if (auto* save = qobject_cast<QSaveFile*>(m_file.get())) {
        // Closes the temporary file and renames it over the target. A failed
        // rename leaves the target as it was and removes the temporary file.
        keepOwnerAndMode(m_path, save->handle());
        done = save->commit();
    } else {
        m_file->close();
        done = m_file->error() == QFileDevice::NoError;
    }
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

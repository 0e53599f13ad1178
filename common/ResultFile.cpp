#include "ResultFile.h"

#include "RuntimeFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

class QFileDevice;

namespace hostrake {

class EventPump;

// One result file being written. The new content goes to a temporary file
// beside the target, which replaces the target only when commit() succeeds:
// a failure on the way (disk full, device error) leaves the old file as it
// was. Where the folder does not let a temporary file be created but the
// target itself is writable, the target is written in place instead (the old
// content is then lost on a failure, as there is no other way to save there).
// A target that is a device or a pipe is written directly too: it holds no
// content to keep, and it must never be replaced by a regular file.
//
// Writes are unbuffered at this level (callers hand over large blocks), so a
// failure shows up in the call that caused it.
//
// Every failing call throws a RuntimeFailure with the system's description,
// after dropping the unfinished file; isOpen() is false from then on.
class ResultFile {
public:
    explicit ResultFile(QString path);
    ~ResultFile();
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    // Creates the new file. Fails when it cannot be created or the target
    // cannot be replaced (missing folder, no permission, a folder's name).
    void open();
    bool isOpen() const { return m_file != nullptr; }

    void write(const char* data, qsizetype size);
    void write(QByteArrayView bytes) { write(bytes.data(), bytes.size()); }

    // Finishes the file: the new content replaces the old file.
    void commit();
    // The same, letting events run through the pump while it waits: once
    // more than BackgroundFinishBytes have been written, flushing them to the
    // disk and the rename (which can take as long as the writing did) run on
    // a worker thread. A smaller file is finished at once, as commit() does.
    void commit(EventPump& pump);
    static constexpr qint64 BackgroundFinishBytes = qint64(8) << 20;
    // Drops the unfinished file; the old file stays as it was. Never fails.
    void discard() noexcept;

private:
    static bool finish(QFileDevice& file);
    void afterFinish(bool done);

    QString m_path;
    std::unique_ptr<QFileDevice> m_file;
    qint64 m_written = 0;
};

} // namespace hostrake

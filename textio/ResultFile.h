#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace hostrake {

class EventPump;

// One result file being written. The new content goes to a temporary file
// beside the target, which replaces the target only when commit() succeeds:
// every failure on the way (a write, the flush to the disk, naming the
// temporary file, the rename; disk full or a device error) leaves the old
// file as it was and removes the temporary file.
//
// A folder that does not let a temporary file be created is refused, even
// where the target itself is writable: writing the target in place would
// leave it cut short on any failure part-way, and a copy of the old content
// kept aside needs the same room the folder does not give.
//
// A target that is a device or a pipe is written directly: it holds no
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
    bool isOpen() const { return m_fd >= 0; }

    void write(const char* data, qsizetype size);
    void write(QByteArrayView bytes) { write(bytes.data(), bytes.size()); }

    // Finishes the file: the new content is flushed to the disk and replaces
    // the old file.
    void commit();
    // The same, letting events run through the pump while it waits: once
    // more than BackgroundFinishBytes have been written, flushing them to the
    // disk and the rename (which can take as long as the writing did) run on
    // a worker thread. A smaller file is finished at once, as commit() does.
    void commit(EventPump& pump);
    static constexpr qint64 BackgroundFinishBytes = qint64(8) << 20;
    // Drops the unfinished file; the old file stays as it was. Never fails.
    void discard() noexcept;

    // Removes every temporary file that a ResultFile of this process has
    // named and not yet renamed or removed. Async-signal-safe: for a handler
    // of SIGTERM or SIGINT, and for an exit that skips the destructors.
    static void removeUnfinished() noexcept;
    // Lets SIGTERM, SIGINT and SIGHUP remove the unfinished files before
    // the signal ends the process as it would have (the exit status tells
    // it). A signal the caller ignores (a background job's SIGINT) stays
    // ignored.
    static void removeUnfinishedOnSignals();

    // The steps a test can make fail, with the errno to fail with.
    enum class Step { Create, Write, Sync, Link, Close, Rename };
    using FaultHook = int (*)(Step);
    static void setFaultHook(FaultHook hook) { s_fault = hook; }

private:
    // The system's errno for a failure, or 0.
    int finish() noexcept;
    void afterFinish(int error);
    int fault(Step step) const { return s_fault ? s_fault(step) : 0; }

    QString m_path;
    QByteArray m_target;    // m_path in the file system's encoding
    QByteArray m_temporary; // the temporary file's name once it has one
    int m_fd = -1;
    bool m_anonymous = false; // created unnamed (O_TMPFILE), named at commit
    bool m_direct = false;    // a device or pipe written in place
    int m_slot = -1;          // its place among the names removeUnfinished() knows
    qint64 m_written = 0;
    static inline FaultHook s_fault = nullptr;
};

} // namespace hostrake

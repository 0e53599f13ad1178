#include "BatchCommand.h"

#include "BatchExtraction.h"
#include "ByteInput.h"
#include "CountMerge.h"
#include "DecompressingDevice.h"
#include "ResultBytes.h"
#include "ResultFile.h"
#include "ResultWriter.h"
#include "RuntimeFailure.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostrake {

namespace {

QElapsedTimer& sinceStart()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer;
}

} // namespace

BatchCommand::BatchCommand(BatchOptions options, std::FILE* out, std::FILE* err)
    : m_options(std::move(options))
    , m_out(out)
    , m_err(err)
{
    if (m_options.inputs.isEmpty())
        m_options.inputs.append(QStringLiteral("-"));
    m_showProgress = ::isatty(::fileno(m_err)) != 0;
}

void BatchCommand::message(const QString& text)
{
    if (m_extraction)
        m_extraction->inOrder([this, text] { print(text); });
    else
        print(text);
}

void BatchCommand::print(const QString& text)
{
    if (m_progressShown) {
        std::fputs("\r\033[K", m_err);
        m_progressShown = false;
    }
    std::fprintf(m_err, "hostrake-batch: %s\n", text.toLocal8Bit().constData());
}

void BatchCommand::progress(qint64 urls, qint64 results, bool final)
{
    if (!m_showProgress)
        return;
    const qint64 now = sinceStart().nsecsElapsed();
    if (final) {
        if (m_progressShown)
            std::fputs("\r\033[K", m_err);
        m_progressShown = false;
        return;
    }
    // Only for work that takes more than a second, and a few times a second.
    if (now - m_startedNs < 1000000000 || now - m_lastProgressNs < 200000000)
        return;
    m_lastProgressNs = now;
    std::fprintf(m_err, "\r%lld URLs, %lld results", qlonglong(urls), qlonglong(results));
    std::fflush(m_err);
    m_progressShown = true;
}

bool BatchCommand::readInput(const QString& input, BatchExtraction& extraction)
{
    const bool standardInput = input == QLatin1String("-");
    const QString source = standardInput ? QStringLiteral("(standard input)") : input;
    QFile file;
    if (standardInput) {
        if (!file.open(STDIN_FILENO, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            message(source + QStringLiteral(": cannot be read"));
            return false;
        }
    } else {
        // A command-line user is told the system's reason ("No such file or
        // directory", "Is a directory", "Permission denied").
        const int fd = ::open(QFile::encodeName(input).constData(), O_RDONLY | O_CLOEXEC);
        struct stat status {};
        const int error = fd < 0                      ? errno
                          : ::fstat(fd, &status) != 0 ? errno
                          : S_ISDIR(status.st_mode)   ? EISDIR
                                                      : 0;
        if (error != 0 || !file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                                     QFileDevice::AutoCloseHandle)) {
            if (fd >= 0 && !file.isOpen())
                ::close(fd);
            message(source + QStringLiteral(": ") +
                    QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO)));
            return false;
        }
    }
    // gzip, bzip2, xz and zstd input is known by its first bytes, not by its
    // name, so compressed standard input is read alike.
    const std::unique_ptr<QIODevice> decompressed = OpenDecompressing(file);
    ByteInput reader(decompressed ? *decompressed : file);
    reader.setMaxLineBytes(m_options.maxLineBytes);
    reader.setReportWaits(m_live);
    try {
        while (extraction.read(reader, source)) {
            progress(extraction.urlCount(), extraction.results().size(), false);
            // Before the input waits, what its lines gave is written out.
            if (reader.waiting()) {
                extraction.drain();
                if (!writeOutput(extraction.results(), m_options.inputs, false)) {
                    m_outputFailed = true;
                    return true;
                }
            }
        }
        noteEncoding(source, reader.encoding());
    } catch (const RuntimeFailure&) {
        // The reader failed on a read and kept the system's reason.
        message(source + QStringLiteral(": ") + reader.errorString());
        return false;
    }
    return true;
}

// Tells, once per file, when it was not read as UTF-8 or as marked, and how
// many invalid byte sequences became U+FFFD: results may then differ from
// what the file's writer meant.
void BatchCommand::noteEncoding(const QString& source, const FileEncoding& encoding)
{
    if (m_options.quiet)
        return;
    QStringList notes;
    if (encoding.kind() == FileEncoding::Windows1252)
        notes.append(QStringLiteral("read as Windows-1252 (not valid UTF-8)"));
    else if (encoding.kind() == FileEncoding::Utf16LE || encoding.kind() == FileEncoding::Utf16BE)
        notes.append(QStringLiteral("read as UTF-16%1 without a byte-order mark")
                         .arg(encoding.kind() == FileEncoding::Utf16LE ? QStringLiteral("LE")
                                                                       : QStringLiteral("BE")));
    if (encoding.replaced() > 0)
        notes.append(QStringLiteral("%1 invalid byte sequences replaced by U+FFFD")
                         .arg(encoding.replaced()));
    if (!notes.isEmpty())
        message(source + QStringLiteral(": ") + notes.join(QStringLiteral("; ")));
}

bool BatchCommand::writeOutput(const DistinctResults& results, const QStringList& names, bool last)
{
    const bool toFile = !m_options.outputPath.isEmpty();
    ResultBytes bytes;
    std::unique_ptr<ResultFile> file;
    // Standard output's failures carry the system's reason too.
    auto outputFailure = [] {
        return RuntimeFailure(FailureNumber::DeviceIOError,
                              QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EIO)));
    };
    auto flush = [&] {
        if (file) {
            file->write(bytes.bytes());
        } else if (bytes.size() > 0) {
            errno = 0;
            if (std::fwrite(bytes.bytes().data(), 1, size_t(bytes.size()), m_out) !=
                size_t(bytes.size()))
                throw outputFailure();
        }
        bytes.clear();
    };
    try {
        if (toFile) {
            file = std::make_unique<ResultFile>(m_options.outputPath);
            file->open();
        }
        // The result text file ends lines with CR LF; standard output with LF.
        const QByteArrayView lineEnd = toFile ? QByteArrayView("\r\n") : QByteArrayView("\n");
        const ResultWriter writer(m_options, names, lineEnd);
        if (m_live) {
            writer.writeSince(results, m_written, bytes, flush);
            if (last)
                writer.writeEnd(bytes);
            if (bytes.size() > 0 && m_progressShown) {
                std::fputs("\r\033[K", m_err);
                m_progressShown = false;
            }
        } else {
            writer.write(results, bytes, flush);
        }
        flush();
        if (file) {
            file->commit();
        } else {
            errno = 0;
            if (std::fflush(m_out) != 0 || std::ferror(m_out))
                throw outputFailure();
        }
    } catch (const RuntimeFailure& failure) {
        if (file)
            file->discard();
        message((toFile ? m_options.outputPath : QStringLiteral("standard output")) +
                QStringLiteral(": ") + failure.description());
        return false;
    }
    return true;
}

int BatchCommand::runMerge()
{
    DistinctResults results(true);
    QStringList names;
    CountMerge merge(results, names);
    bool ok = true;
    for (const QString& input : std::as_const(m_options.inputs)) {
        QString error;
        if (!merge.read(input, error)) {
            message(error);
            ok = false;
        }
    }
    // As with inputs: a file named with -o stays as it was after a failure.
    if (ok || m_options.outputPath.isEmpty())
        ok = writeOutput(results, names) && ok;
    return ok ? 0 : 1;
}

int BatchCommand::run()
{
    m_startedNs = sinceStart().nsecsElapsed();
    if (m_options.merge)
        return runMerge();
    BatchExtraction extraction(m_options.jobs, m_options.json, m_options.registrable,
                               m_options.chunkBytes > 0 ? m_options.chunkBytes
                                                        : BatchExtraction::DefaultChunkBytes,
                               m_options.registrableRules, m_options.find);
    // --count and --json write final counts, the other orders need every
    // result, and a file named with -o is replaced only when complete: those
    // are written at the end.
    m_live = m_options.outputPath.isEmpty() && !m_options.count && !m_options.json &&
             m_options.order == ResultOrder::First;
    m_extraction = &extraction;
    const int status = runExtraction(extraction);
    m_extraction = nullptr;
    return status;
}

int BatchCommand::runExtraction(BatchExtraction& extraction)
{
    // Failure reports come in input order, on as many threads as there are.
    extraction.setFailureHandler(
        [this](const QString& source, qint64 line, const QString& description) {
            if (!m_options.quiet)
                print(source + QLatin1Char(':') + QString::number(line) + QStringLiteral(": ") +
                      description);
        });

    bool ok = true;
    qint64 inputFailures = 0;
    for (const QString& input : std::as_const(m_options.inputs)) {
        extraction.setInput(int(&input - m_options.inputs.constData()));
        if (!readInput(input, extraction)) {
            ok = false;
            ++inputFailures;
        }
        // Output that cannot be written ends the run, even on endless input.
        if (m_outputFailed)
            break;
    }
    extraction.finish();
    m_extraction = nullptr;
    progress(extraction.urlCount(), extraction.results().size(), true);
    if (m_options.quiet && extraction.failureCount() + inputFailures > 0)
        message(QString::number(extraction.failureCount() + inputFailures) +
                QStringLiteral(" failures"));
    // A file named with -o is replaced only by the results of every input:
    // after a failed input the old file stays as it was. Standard output
    // still gets what was read, as a filter's output does.
    if (m_outputFailed) {
        ok = false;
    } else if (ok || m_options.outputPath.isEmpty()) {
        if (!writeOutput(extraction.results(), m_options.inputs))
            ok = false;
    }
    // Results without the skipped lines' URLs are written, but not as a
    // success.
    return ok && extraction.longLineCount() == 0 ? 0 : 1;
}

} // namespace hostrake

#pragma once

#include "UrlCounter.h"

#include <QString>

#include <functional>
#include <memory>

namespace hostrake {

class ByteInput;
class ParallelExtraction;

// One extraction over URLs streamed in from any number of inputs: each URL
// is reduced exactly as "Start Extracting" reduces it (with the same
// carry-over after a failure), or with --registrable to its registrable
// domain, and each distinct result is kept once, in the order first seen,
// with the number of URLs that gave it. Only the distinct results are held.
//
// With findUrls, each line is free text: every URL written in it (see
// UrlFinder.h) is reduced and counted with the line's position, and a line
// without one adds nothing.
//
// With more than one job the URLs are reduced on worker threads, in chunks
// merged in input order: the results, counts, first positions and failure
// reports are the same for any number of jobs.
class BatchExtraction {
public:
    static constexpr qsizetype DefaultChunkBytes = qsizetype(1) << 20;

    // trackPositions: each result keeps the input and line of its first
    // URL. chunkBytes: the size of the chunks handed to worker threads.
    BatchExtraction(int jobs, bool trackPositions, bool registrable,
                    qsizetype chunkBytes = DefaultChunkBytes, const RegistrableRules& rules = {},
                    bool findUrls = false);
    ~BatchExtraction();
    BatchExtraction(const BatchExtraction&) = delete;
    BatchExtraction& operator=(const BatchExtraction&) = delete;

    // The index of the input the next URLs come from.
    void setInput(int input);

    // Told of every URL that failed, on the calling thread, in input order.
    using FailureHandler = ExtractionTally::FailureHandler;
    void setFailureHandler(FailureHandler handler) { m_tally.onFailure = std::move(handler); }

    // A line: one URL, or with findUrls the text to find them in.
    void add(QStringView url, const QString& source, qint64 line);
    // The same for a line of ASCII bytes only.
    void addAscii(QByteArrayView url, const QString& source, qint64 line);
    // A line too long to be read: reported in its place, no URL.
    void lineTooLong(const QString& source, qint64 line);
    // Adds the next lines of reader; false once its input has ended.
    bool read(ByteInput& reader, const QString& source);

    // Runs action once every URL added so far has been counted, so that
    // messages keep their place among the failure reports.
    void inOrder(std::function<void()> action);
    // Counts everything added so far, so that results() holds it.
    void drain();
    // Counts everything added; afterwards inOrder runs its action at once.
    void finish();

    // What has been counted so far (everything after finish()).
    const DistinctResults& results() const { return m_tally.results; }
    qint64 urlCount() const { return m_tally.urls; }
    qint64 failureCount() const { return m_tally.failures; }
    // Lines reported as too long (among the failures).
    qint64 longLineCount() const { return m_tally.longLines; }

private:
    ExtractionTally m_tally;
    int m_input = 0;
    const bool m_findUrls;
    // Reduces on the calling thread; with workers, it carries the label
    // from one merged chunk to the next.
    UrlCounter m_counter;
    std::unique_ptr<ParallelExtraction> m_parallel; // with more than one job
};

} // namespace hostrake

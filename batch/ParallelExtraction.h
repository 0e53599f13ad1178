#pragma once

#include "BatchExtraction.h"
#include "ByteInput.h"
#include "DistinctResults.h"
#include "RegistrableDomain.h"
#include "RuntimeFailure.h"
#include "UrlReducer.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace hostrake {

// The extraction of BatchExtraction spread over worker threads, with exactly
// its results, counts, first positions and failure reports. URLs are copied
// into chunks of whole lines; each chunk is reduced on a worker with a
// reducer of its own and counted into chunk-local distinct results, and the
// chunks are merged in input order on the calling thread.
//
// A URL whose first label cannot be taken is reduced with the label carried
// from the URL before it. For a chunk's leading such URLs that label belongs
// to the previous chunk, which another worker reduces: the worker leaves them
// pending, and the merge reduces them with a reducer that has seen every
// earlier chunk (it is brought up to date with the last URL of each chunk
// that took a label, since that URL alone decides the carried label).
//
// Memory stays bounded: the distinct results and at most a few chunks per
// job; once that many are in flight the reader works waiting chunks itself
// (it is one of the jobs) or waits for the oldest.
class ParallelExtraction {
public:
    static constexpr qsizetype DefaultChunkBytes = qsizetype(1) << 20;

    ParallelExtraction(int jobs, bool trackPositions, bool registrable,
                       qsizetype chunkBytes = DefaultChunkBytes,
                       const RegistrableRules& rules = {});
    ~ParallelExtraction();
    ParallelExtraction(const ParallelExtraction&) = delete;
    ParallelExtraction& operator=(const ParallelExtraction&) = delete;

    // As BatchExtraction's; the handler runs on the calling thread, in input order.
    void setInput(int input);
    void setFailureHandler(BatchExtraction::FailureHandler handler)
    {
        m_onFailure = std::move(handler);
    }
    void add(QStringView url, const QString& source, qint64 line);
    void addAscii(QByteArrayView url, const QString& source, qint64 line);
    // As BatchExtraction's, in its place among the failure reports.
    void lineTooLong(const QString& source, qint64 line);
    // A run of whole lines that only LF ends: cut on the workers.
    void addRun(const ByteInput::Run& run, const QString& source);

    // Runs action once every URL added so far has been merged, so that
    // messages keep their place among the failure reports.
    void inOrder(std::function<void()> action);
    // Merges everything; afterwards inOrder runs its action at once.
    void finish();

    // What has been merged so far (everything after finish()).
    const DistinctResults& results() const { return m_results; }
    qint64 urlCount() const { return m_urls; }
    qint64 failureCount() const { return m_failures; }
    qint64 longLineCount() const { return m_longLines; }

private:
    struct Chunk;
    // What a thread that reduces chunks keeps from one to the next.
    struct Worker {
        const QString subscript = RuntimeFailure::subscriptOutOfRange().description();
        std::unique_ptr<RegistrableDomain> registrable;
        QString result;
        QString why;
    };
    Chunk& current();
    void submit();
    void mergeReady(bool wait);
    void merge(Chunk& chunk);
    void work();
    void reduceChunk(Chunk& chunk, Worker& worker);

    const bool m_registrable;
    const RegistrableRules m_rules;
    const qsizetype m_chunkBytes;
    const size_t m_maxInFlight;
    int m_input = 0;
    bool m_finished = false;

    DistinctResults m_results;
    UrlReducer m_carry; // the reducer's state after every merged chunk
    QString m_scratch;
    QByteArrayView m_asciiScratch; // in m_carry, until its next reduction
    qint64 m_nextNumber = 0;       // the line after the last merged whole chunk
    Worker m_helper;               // for chunks the calling thread works
    qint64 m_urls = 0;
    qint64 m_failures = 0;
    qint64 m_longLines = 0;
    BatchExtraction::FailureHandler m_onFailure;

    std::unique_ptr<Chunk> m_filling;
    std::deque<std::unique_ptr<Chunk>> m_inFlight; // in input order
    std::vector<std::unique_ptr<Chunk>> m_spare;

    std::mutex m_mutex;
    std::condition_variable m_workReady;
    std::condition_variable m_chunkDone;
    std::deque<Chunk*> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

} // namespace hostrake

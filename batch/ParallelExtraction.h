#pragma once

#include "ByteInput.h"
#include "UrlCounter.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace hostrake {

// BatchExtraction's work spread over worker threads, with exactly the
// results, counts, first positions and failure reports of one thread. URLs
// are copied into chunks of whole lines; each chunk is reduced on a worker
// with a counter of its own and counted into a chunk-local tally, and the
// chunks are merged in input order on the calling thread into the
// extraction's tally.
//
// A URL whose first label cannot be taken is reduced with the label carried
// from the URL before it. For a chunk's leading such URLs that label belongs
// to the previous chunk, which another worker reduces: the worker leaves them
// pending, and the merge reduces them with a counter that has seen every
// earlier chunk (it is brought up to date with the last URL of each chunk
// that took a label, since that URL alone decides the carried label).
//
// Memory stays bounded: the distinct results and at most a few chunks per
// job; once that many are in flight the reader works waiting chunks itself
// (it is one of the jobs) or waits for the oldest.
class ParallelExtraction {
public:
    // Counts into tally; carry is the extraction's counter, which the merge
    // keeps up to date with the carried label. findUrls: each line is text
    // to find URLs in, each URL reduced on its own.
    ParallelExtraction(int jobs, bool registrable, qsizetype chunkBytes, ExtractionTally& tally,
                       UrlCounter& carry, bool findUrls = false);
    ~ParallelExtraction();
    ParallelExtraction(const ParallelExtraction&) = delete;
    ParallelExtraction& operator=(const ParallelExtraction&) = delete;

    // As BatchExtraction's.
    void setInput(int input);
    void add(QStringView url, const QString& source, qint64 line);
    void addAscii(QByteArrayView url, const QString& source, qint64 line);
    // A run of whole lines that only LF ends: cut on the workers.
    void addRun(const ByteInput::Run& run, const QString& source);
    void lineTooLong(const QString& source, qint64 line);
    void inOrder(std::function<void()> action);
    // Merges everything added so far, the chunk being filled too.
    void drain();
    void finish();

private:
    struct Chunk;
    Chunk& current();
    void submit();
    void mergeReady(bool wait);
    void merge(Chunk& chunk);
    void work();
    // Each thread that reduces chunks keeps its counter from one to the next.
    void reduceChunk(Chunk& chunk, UrlCounter& counter);

    const bool m_registrable;
    const bool m_findUrls;
    const qsizetype m_chunkBytes;
    const size_t m_maxInFlight;
    int m_input = 0;
    bool m_finished = false;

    ExtractionTally& m_tally;
    UrlCounter& m_carry;     // has seen every merged chunk
    qint64 m_nextNumber = 0; // the line after the last merged whole chunk
    UrlCounter m_helper;     // for chunks the calling thread works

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

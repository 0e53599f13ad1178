#include "ParallelExtraction.h"

#include "ByteInput.h"
#include "HugePages.h"
#include "LineNumbering.h"
#include "UrlFinder.h"

#include <algorithm>

namespace hostrake {

namespace {

// A chunk's results take arena blocks of 64 KB: a chunk of about a megabyte
// of URLs seldom has more distinct results than that.
constexpr int ResultBlockShift = 16;

// From this length on an ASCII URL is cut to its site root before it is
// queued; shorter ones are copied whole, without a second search for "/".
constexpr qsizetype LongUrlBytes = 4096;

// Room for n more bytes, growing as the vector would; a large new part is
// advised onto huge pages before a long URL or result is copied into it.
void makeRoom(std::vector<char>& bytes, size_t n)
{
    if (bytes.capacity() - bytes.size() >= n)
        return;
    bytes.reserve(std::max(2 * bytes.capacity(), bytes.size() + n));
    AdviseHugePages(bytes.data() + bytes.size(), qsizetype(bytes.capacity() - bytes.size()));
}

} // namespace

// One run of whole lines of one input, then what its worker made of them.
struct ParallelExtraction::Chunk {
    struct Line {
        qsizetype offset; // into bytes, or into texts for a decoded line
        qsizetype size;
        qint64 number;
        bool text;
    };

    int input = 0;
    QString source;
    // A whole run of lines ended by LF alone, cut by the worker (its lines
    // past ASCII decoded in lines, as the reader decodes them), with
    // numbers counted from 0 and placed at the merge: from firstNumber, or
    // after the chunk before (continues: a later piece of the same run).
    bool whole = false;
    bool continues = false;
    qint64 firstNumber = 0;
    std::vector<char> bytes;
    std::vector<char16_t> texts;
    std::vector<Line> lines;
    std::vector<qsizetype> decodedAt;         // with findUrls: each decoded line's offset in bytes
    std::vector<std::function<void()>> after; // run once the chunk is merged

    // Filled by the worker.
    std::vector<Line> pending; // leading lines that need the previous chunk's label
    Line lastTaken{0, 0, 0, false};
    bool taken = false;  // lastTaken is the last line that took a label of its own
    qint64 lineEnds = 0; // of a whole chunk
    // Results with lines counted within the chunk, failures to report.
    ExtractionTally tally{true, ResultBlockShift};
    std::vector<std::pair<qint64, QString>> failures;
    bool done = false; // guarded by the mutex

    Chunk()
    {
        tally.onFailure = [this](const QString&, qint64 line, const QString& description) {
            failures.emplace_back(line, description);
        };
    }

    qsizetype filled() const { return qsizetype(bytes.size()) + 2 * qsizetype(texts.size()); }

    void reset()
    {
        source.clear();
        bytes.clear();
        texts.clear();
        lines.clear();
        decodedAt.clear();
        after.clear();
        whole = continues = false;
        firstNumber = 0;
        pending.clear();
        taken = false;
        lineEnds = 0;
        tally.results.clear();
        tally.urls = tally.failures = tally.longLines = 0;
        failures.clear();
        done = false;
    }

    QStringView textOf(const Line& line) const
    {
        return QStringView(texts.data() + line.offset, line.size);
    }
    QByteArrayView bytesOf(const Line& line) const
    {
        return QByteArrayView(bytes.data() + line.offset, line.size);
    }
};

ParallelExtraction::ParallelExtraction(int jobs, bool registrable, qsizetype chunkBytes,
                                       ExtractionTally& tally, UrlCounter& carry, bool findUrls)
    : m_registrable(registrable)
    , m_findUrls(findUrls)
    , m_chunkBytes(std::max<qsizetype>(chunkBytes, 1))
    , m_maxInFlight(size_t(2 * std::max(jobs, 1) + 1))
    , m_tally(tally)
    , m_carry(carry)
    , m_helper(registrable, carry.rules())
{
    // The calling thread works chunks too whenever it would wait.
    for (int i = 1; i < jobs; ++i)
        m_workers.emplace_back(&ParallelExtraction::work, this);
}

ParallelExtraction::~ParallelExtraction()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_workReady.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

ParallelExtraction::Chunk& ParallelExtraction::current()
{
    if (!m_filling) {
        if (m_spare.empty()) {
            m_filling = std::make_unique<Chunk>();
        } else {
            m_filling = std::move(m_spare.back());
            m_spare.pop_back();
            m_filling->reset();
        }
    }
    return *m_filling;
}

void ParallelExtraction::setInput(int input)
{
    // A chunk holds the lines of one input.
    if (m_filling && !m_filling->lines.empty())
        submit();
    m_input = input;
}

void ParallelExtraction::add(QStringView url, const QString& source, qint64 line)
{
    Chunk& c = current();
    if (c.lines.empty()) {
        c.input = m_input;
        c.source = source;
    }
    c.lines.push_back({qsizetype(c.texts.size()), url.size(), line, true});
    c.texts.insert(c.texts.end(), url.utf16(), url.utf16() + url.size());
    if (c.filled() >= m_chunkBytes)
        submit();
}

void ParallelExtraction::addAscii(QByteArrayView url, const QString& source, qint64 line)
{
    // A long URL's reduction reads only its site root: the rest is not
    // copied. A line to find URLs in is kept whole.
    if (!m_registrable && !m_findUrls && url.size() > LongUrlBytes)
        url = url.first(UrlReducer::asciiRootSize(url));
    Chunk& c = current();
    if (c.lines.empty()) {
        c.input = m_input;
        c.source = source;
    }
    c.lines.push_back({qsizetype(c.bytes.size()), url.size(), line, false});
    makeRoom(c.bytes, size_t(url.size()));
    c.bytes.insert(c.bytes.end(), url.begin(), url.end());
    if (c.filled() >= m_chunkBytes)
        submit();
}

void ParallelExtraction::addRun(const ByteInput::Run& run, const QString& source)
{
    if (m_filling && !m_filling->lines.empty())
        submit();
    // Pieces of at least the chunk size, each ending at a line end.
    size_t decoded = 0;
    for (qsizetype at = 0; at < run.bytes.size();) {
        qsizetype take = run.bytes.size() - at;
        if (take > m_chunkBytes) {
            const char* const from = run.bytes.data() + at + m_chunkBytes - 1;
            const char* const end = run.bytes.data() + run.bytes.size();
            bool ascii = true;
            const char* const lf = FindLineEnd(from, end, ascii); // a run has no CR
            if (lf != end)
                take = lf - (run.bytes.data() + at) + 1;
        }
        Chunk& c = current();
        c.input = m_input;
        c.source = source;
        c.whole = true;
        c.continues = at > 0;
        c.firstNumber = run.firstNumber;
        c.bytes.assign(run.bytes.data() + at, run.bytes.data() + at + take);
        for (; decoded < run.decoded.size() && run.decoded[decoded].at < at + take; ++decoded) {
            const ByteInput::DecodedLine& d = run.decoded[decoded];
            const auto* text = reinterpret_cast<const char16_t*>(run.texts.utf16()) + d.textAt;
            c.lines.push_back({qsizetype(c.texts.size()), d.size, 0, true});
            c.texts.insert(c.texts.end(), text, text + d.size);
            if (m_findUrls)
                c.decodedAt.push_back(d.at - at);
        }
        submit();
        at += take;
    }
}

void ParallelExtraction::lineTooLong(const QString& source, qint64 line)
{
    inOrder([this, source, line] { m_tally.lineTooLong(source, line); });
    // Told now, not once more lines come: the rest of such a line may take
    // long to skip, or never end (/dev/zero).
    while (!m_inFlight.empty())
        mergeReady(true);
}

void ParallelExtraction::inOrder(std::function<void()> action)
{
    if (m_finished) {
        action();
        return;
    }
    current().after.push_back(std::move(action));
    submit();
}

void ParallelExtraction::submit()
{
    Chunk* chunk = m_filling.get();
    m_inFlight.push_back(std::move(m_filling));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(chunk);
    }
    m_workReady.notify_one();
    mergeReady(false);
    // The reader waits for the oldest chunk rather than run ahead of the workers.
    while (m_inFlight.size() >= m_maxInFlight)
        mergeReady(true);
}

void ParallelExtraction::mergeReady(bool wait)
{
    while (!m_inFlight.empty()) {
        Chunk& front = *m_inFlight.front();
        for (;;) {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (front.done)
                break;
            if (!wait)
                return;
            if (m_queue.empty()) {
                m_chunkDone.wait(lock);
                continue;
            }
            // Rather than wait, the calling thread works the oldest waiting chunk.
            Chunk* chunk = m_queue.front();
            m_queue.pop_front();
            lock.unlock();
            reduceChunk(*chunk, m_helper);
            lock.lock();
            chunk->done = true;
        }
        merge(front);
        m_spare.push_back(std::move(m_inFlight.front()));
        m_inFlight.pop_front();
        wait = false;
    }
}

void ParallelExtraction::drain()
{
    if (m_filling && !m_filling->lines.empty())
        submit();
    while (!m_inFlight.empty())
        mergeReady(true);
}

void ParallelExtraction::finish()
{
    drain();
    m_finished = true;
}

void ParallelExtraction::merge(Chunk& chunk)
{
    // Line numbers of a whole chunk are placed here.
    const qint64 base = !chunk.whole ? 0 : chunk.continues ? m_nextNumber : chunk.firstNumber;
    if (chunk.whole)
        m_nextNumber = base + chunk.lineEnds;
    const auto reduceCarried = [&](const Chunk::Line& line) {
        return line.text ? m_carry.reduce(chunk.textOf(line))
                         : m_carry.reduceAscii(chunk.bytesOf(line));
    };
    for (const Chunk::Line& line : chunk.pending)
        m_tally.count(m_carry, reduceCarried(line), chunk.input, chunk.source, base + line.number);
    for (const auto& [line, description] : chunk.failures)
        m_tally.failed(chunk.source, base + line, description);
    chunk.tally.results.forEach([&](const DistinctResults::Result& r) {
        m_tally.results.addResult(r, chunk.input, base + r.firstLine);
    });
    if (chunk.taken)
        reduceCarried(chunk.lastTaken);
    m_tally.urls += chunk.tally.urls;
    m_tally.longLines += chunk.tally.longLines;
    for (const std::function<void()>& action : chunk.after)
        action();
}

void ParallelExtraction::work()
{
    UrlCounter counter(m_registrable, m_carry.rules());
    for (;;) {
        Chunk* chunk = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_workReady.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            chunk = m_queue.front();
            m_queue.pop_front();
        }
        reduceChunk(*chunk, counter);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            chunk->done = true;
        }
        m_chunkDone.notify_all();
    }
}

void ParallelExtraction::reduceChunk(Chunk& chunk, UrlCounter& counter)
{
    // Each chunk starts with an empty carried label: lines before its first
    // taken label wait for the merge.
    counter.restart();
    const auto reduceUrl = [&](const Chunk::Line& line) {
        const UrlCounter::Outcome outcome = line.text ? counter.reduce(chunk.textOf(line))
                                                      : counter.reduceAscii(chunk.bytesOf(line));
        if (outcome == UrlCounter::LabelCarried && !chunk.taken) {
            chunk.pending.push_back(line);
            return;
        }
        if (outcome == UrlCounter::Reduced && counter.carriesLabel()) {
            chunk.lastTaken = line;
            chunk.taken = true;
        }
        chunk.tally.count(counter, outcome, chunk.input, chunk.source, line.number);
    };
    // With findUrls every URL of a line is one on its own, kept as a piece
    // of the line's bytes or text, so that the merge can reduce it again.
    const auto reduceLine = [&](const Chunk::Line& line) {
        if (!m_findUrls)
            return reduceUrl(line);
        if (line.text) {
            const QStringView text = chunk.textOf(line);
            ForEachUrl(text, [&](QStringView url) {
                reduceUrl(
                    {line.offset + (url.data() - text.data()), url.size(), line.number, true});
            });
        } else {
            const QByteArrayView bytes = chunk.bytesOf(line);
            ForEachUrl(bytes, [&](QByteArrayView url) {
                reduceUrl(
                    {line.offset + (url.data() - bytes.data()), url.size(), line.number, false});
            });
        }
    };
    if (!chunk.whole) {
        for (const Chunk::Line& line : chunk.lines)
            reduceLine(line);
        return;
    }
    // The lines past ASCII come decoded, in order, in lines. Numbers count
    // from 0 here; the merge places them.
    auto decoded = chunk.lines.begin();
    const char* const begin = chunk.bytes.data();
    if (m_findUrls) {
        // Only the lines that hold a "://" are cut out.
        chunk.lineEnds = ForEachLineWithUrlSeparator(
            QByteArrayView(begin, qsizetype(chunk.bytes.size())),
            [&](QByteArrayView line, qint64 number, bool ascii) {
                if (ascii) {
                    reduceLine({line.data() - begin, line.size(), number, false});
                    return;
                }
                while (chunk.decodedAt[size_t(decoded - chunk.lines.begin())] < line.data() - begin)
                    ++decoded;
                decoded->number = number;
                reduceLine(*decoded);
            });
        return;
    }
    LineNumbering numbering;
    numbering.cut(QByteArrayView(begin, qsizetype(chunk.bytes.size())),
                  [&](QByteArrayView line, qint64 number, bool ascii) {
                      if (ascii) {
                          reduceLine({line.data() - begin, line.size(), number - 1, false});
                      } else {
                          decoded->number = number - 1;
                          reduceLine(*decoded++);
                      }
                  });
    chunk.lineEnds = numbering.number() - 1;
}

} // namespace hostrake

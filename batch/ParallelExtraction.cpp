#include "ParallelExtraction.h"

#include "ByteInput.h"
#include "HugePages.h"
#include "LineNumbering.h"
#include "RegistrableDomain.h"
#include "RuntimeFailure.h"
#include "ShortKeyHash.h"

#include <algorithm>
#include <cstring>

namespace hostrake {

namespace {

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
    struct Result {
        qsizetype offset; // into keyBytes or keyTexts
        qsizetype size;
        bool text;
        quint32 hash;
        qint64 count;
        qint64 firstLine;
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
    std::vector<std::function<void()>> after; // run once the chunk is merged

    // Filled by the worker.
    std::vector<Line> pending; // leading lines that need the previous chunk's label
    Line lastTaken{0, 0, 0, false};
    bool taken = false; // lastTaken is the last line that took a label of its own
    qint64 urls = 0;
    qint64 lineEnds = 0; // of a whole chunk
    std::vector<std::pair<qint64, QString>> failures;
    std::vector<char> keyBytes;
    std::vector<char16_t> keyTexts;
    std::vector<Result> results; // first-seen order
    std::vector<qint32> table = std::vector<qint32>(1024, -1);
    qint32 last = -1;
    bool done = false; // guarded by the mutex

    qsizetype filled() const { return qsizetype(bytes.size() + 2 * texts.size()); }

    void reset()
    {
        source.clear();
        bytes.clear();
        texts.clear();
        lines.clear();
        after.clear();
        whole = continues = false;
        firstNumber = 0;
        pending.clear();
        taken = false;
        urls = lineEnds = 0;
        failures.clear();
        keyBytes.clear();
        keyTexts.clear();
        results.clear();
        std::fill(table.begin(), table.end(), -1);
        last = -1;
        done = false;
    }

    bool sameKey(const Result& r, const char* p, qsizetype n, bool text) const
    {
        if (r.text != text || r.size != n)
            return false;
        if (n == 0)
            return true;
        const char* k = text ? reinterpret_cast<const char*>(keyTexts.data() + r.offset)
                             : keyBytes.data() + r.offset;
        return std::memcmp(k, p, size_t(text ? 2 * n : n)) == 0;
    }

    // Counts one URL's result, given as ASCII bytes or as UTF-16.
    void count(const void* key, qsizetype n, bool text, qint64 line)
    {
        const char* p = static_cast<const char*>(key);
        if (last >= 0 && sameKey(results[size_t(last)], p, n, text)) {
            ++results[size_t(last)].count;
            return;
        }
        const quint32 hash = ShortKeyHash(p, text ? 2 * n : n) ^ (text ? 0x5bd1e995u : 0u);
        size_t mask = table.size() - 1;
        size_t at = hash & mask;
        for (qint32 i; (i = table[at]) >= 0; at = (at + 1) & mask) {
            Result& r = results[size_t(i)];
            if (r.hash == hash && sameKey(r, p, n, text)) {
                ++r.count;
                last = i;
                return;
            }
        }
        Result r{0, n, text, hash, 1, line};
        if (text) {
            r.offset = qsizetype(keyTexts.size());
            const auto* u = static_cast<const char16_t*>(key);
            keyTexts.insert(keyTexts.end(), u, u + n);
        } else {
            r.offset = qsizetype(keyBytes.size());
            makeRoom(keyBytes, size_t(n));
            keyBytes.insert(keyBytes.end(), p, p + n);
        }
        last = qint32(results.size());
        table[at] = last;
        results.push_back(r);
        if (results.size() * 10 > table.size() * 7) {
            table.assign(table.size() * 2, -1);
            mask = table.size() - 1;
            for (size_t i = 0; i < results.size(); ++i) {
                size_t slot = results[i].hash & mask;
                while (table[slot] >= 0)
                    slot = (slot + 1) & mask;
                table[slot] = qint32(i);
            }
        }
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

ParallelExtraction::ParallelExtraction(int jobs, bool trackPositions, bool registrable,
                                       qsizetype chunkBytes, const RegistrableRules& rules)
    : m_registrable(registrable)
    , m_rules(rules)
    , m_chunkBytes(std::max<qsizetype>(chunkBytes, 1))
    , m_maxInFlight(size_t(2 * std::max(jobs, 1) + 1))
    , m_results(trackPositions)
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
    // A long URL's reduction reads only its site root: the rest is not copied.
    if (!m_registrable && url.size() > LongUrlBytes)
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
        }
        submit();
        at += take;
    }
}

void ParallelExtraction::lineTooLong(const QString& source, qint64 line)
{
    inOrder([this, source, line] {
        ++m_failures;
        ++m_longLines;
        if (m_onFailure)
            m_onFailure(source, line, QStringLiteral("line too long"));
    });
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

void ParallelExtraction::finish()
{
    if (m_filling && !m_filling->lines.empty())
        submit();
    while (!m_inFlight.empty())
        mergeReady(true);
    m_finished = true;
}

void ParallelExtraction::merge(Chunk& chunk)
{
    // Line numbers of a whole chunk are placed here.
    const qint64 base = !chunk.whole ? 0 : chunk.continues ? m_nextNumber : chunk.firstNumber;
    if (chunk.whole)
        m_nextNumber = base + chunk.lineEnds;
    const auto failed = [&](qint64 line, const QString& description) {
        ++m_failures;
        if (m_onFailure)
            m_onFailure(chunk.source, base + line, description);
    };
    // See BatchExtraction::maxTextResult.
    const auto addText = [&](QStringView text, qint64 count, qint64 line) {
        if (text.size() <= BatchExtraction::maxTextResult) {
            m_results.add(text, count, chunk.input, base + line);
            return;
        }
        ++m_longLines;
        failed(line, QStringLiteral("line too long"));
    };
    const auto reduceCarried = [&](const Chunk::Line& line) {
        if (line.text)
            m_carry.reduce(chunk.textOf(line), m_scratch);
        else
            m_carry.reduceAscii(chunk.bytesOf(line), m_asciiScratch);
    };
    if (!chunk.pending.empty()) {
        const QString description = RuntimeFailure::subscriptOutOfRange().description();
        for (const Chunk::Line& line : chunk.pending) {
            reduceCarried(line);
            failed(line.number, description);
            if (line.text)
                addText(m_scratch, 1, line.number);
            else
                m_results.addUtf8(m_asciiScratch, chunk.input, base + line.number);
        }
    }
    for (const auto& [line, description] : chunk.failures)
        failed(line, description);
    for (const Chunk::Result& r : chunk.results) {
        if (r.text)
            addText(QStringView(chunk.keyTexts.data() + r.offset, r.size), r.count, r.firstLine);
        else
            m_results.addUtf8(QByteArrayView(chunk.keyBytes.data() + r.offset, r.size), r.count,
                              chunk.input, base + r.firstLine);
    }
    if (chunk.taken)
        reduceCarried(chunk.lastTaken);
    m_urls += chunk.urls;
    for (const std::function<void()>& action : chunk.after)
        action();
}

void ParallelExtraction::work()
{
    Worker worker;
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
        reduceChunk(*chunk, worker);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            chunk->done = true;
        }
        m_chunkDone.notify_all();
    }
}

void ParallelExtraction::reduceChunk(Chunk& chunk, Worker& worker)
{
    if (m_registrable && !worker.registrable)
        worker.registrable = std::make_unique<RegistrableDomain>(m_rules);
    // Each chunk starts with an empty carried label: lines before its first
    // taken label wait for the merge.
    UrlReducer reducer;
    QByteArrayView asciiResult;
    const auto reduceLine = [&](const Chunk::Line& line) {
        ++chunk.urls;
        if (worker.registrable) {
            QByteArrayView utf8;
            if (!line.text &&
                worker.registrable->reduceLatin1(chunk.bytesOf(line), utf8, worker.why))
                chunk.count(utf8.data(), utf8.size(), false, line.number);
            else if (line.text &&
                     worker.registrable->reduce(chunk.textOf(line), worker.result, worker.why))
                chunk.count(worker.result.utf16(), worker.result.size(), true, line.number);
            else
                chunk.failures.emplace_back(line.number, worker.why);
            return;
        }
        const bool ok = line.text ? reducer.reduce(chunk.textOf(line), worker.result)
                                  : reducer.reduceAscii(chunk.bytesOf(line), asciiResult);
        if (!chunk.taken && !ok) {
            chunk.pending.push_back(line);
            return;
        }
        if (ok)
            chunk.lastTaken = line;
        else
            chunk.failures.emplace_back(line.number, worker.subscript);
        chunk.taken = true;
        if (line.text)
            chunk.count(worker.result.utf16(), worker.result.size(), true, line.number);
        else
            chunk.count(asciiResult.data(), asciiResult.size(), false, line.number);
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

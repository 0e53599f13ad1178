#include "BatchExtraction.h"

#include "ByteInput.h"
#include "ParallelExtraction.h"
#include "UrlFinder.h"

namespace hostrake {

BatchExtraction::BatchExtraction(int jobs, bool trackPositions, bool registrable,
                                 qsizetype chunkBytes, const RegistrableRules& rules, bool findUrls)
    : m_tally(trackPositions)
    , m_findUrls(findUrls)
    , m_counter(registrable, rules)
{
    if (jobs > 1)
        m_parallel = std::make_unique<ParallelExtraction>(jobs, registrable, chunkBytes, m_tally,
                                                          m_counter, findUrls);
}

BatchExtraction::~BatchExtraction() = default;

void BatchExtraction::setInput(int input)
{
    m_input = input;
    if (m_parallel)
        m_parallel->setInput(input);
}

void BatchExtraction::add(QStringView url, const QString& source, qint64 line)
{
    const auto count = [&](QStringView found) {
        m_tally.count(m_counter, m_counter.reduce(found), m_input, source, line);
    };
    if (m_parallel)
        m_parallel->add(url, source, line);
    else if (m_findUrls)
        ForEachUrl(url, count);
    else
        count(url);
}

void BatchExtraction::addAscii(QByteArrayView url, const QString& source, qint64 line)
{
    const auto count = [&](QByteArrayView found) {
        m_tally.count(m_counter, m_counter.reduceAscii(found), m_input, source, line);
    };
    if (m_parallel)
        m_parallel->addAscii(url, source, line);
    else if (m_findUrls)
        ForEachUrl(url, count);
    else
        count(url);
}

void BatchExtraction::lineTooLong(const QString& source, qint64 line)
{
    if (m_parallel)
        m_parallel->lineTooLong(source, line);
    else
        m_tally.lineTooLong(source, line);
}

bool BatchExtraction::read(ByteInput& reader, const QString& source)
{
    // The window's reduction reads no further than a URL's site root, so the
    // rest of a line past ASCII need not be decoded. Text searched for URLs
    // is read whole.
    if (m_counter.carriesLabel() && !m_findUrls)
        reader.setLineCut(&UrlReducer::asciiRootSize);
    const auto addLine = [&](const ByteInput::Line& line) {
        if (line.tooLong)
            lineTooLong(source, line.number);
        else if (line.text.isNull())
            addAscii(line.ascii, source, line.number);
        else
            add(line.text, source, line.number);
    };
    if (!m_parallel && m_findUrls) {
        // Of a run that only LF ends, only the lines that hold a "://" are
        // cut out; its lines past ASCII come decoded, in order.
        return reader.next(addLine, [&](const ByteInput::Run& run) {
            auto decoded = run.decoded.begin();
            ForEachLineWithUrlSeparator(
                run.bytes, [&](QByteArrayView line, qint64 index, bool ascii) {
                    const qint64 number = run.firstNumber + index;
                    if (ascii) {
                        addAscii(line, source, number);
                        return;
                    }
                    while (decoded->at < line.data() - run.bytes.data())
                        ++decoded;
                    add(run.texts.sliced(decoded->textAt, decoded->size), source, number);
                });
        });
    }
    if (!m_parallel && !m_findUrls) {
        // The usual line, ASCII and a URL, is counted here without a call.
        return reader.next([&](const ByteInput::Line& line) {
            if (line.tooLong || !line.text.isNull())
                return addLine(line);
            m_tally.count(m_counter, m_counter.reduceAscii(line.ascii), m_input, source,
                          line.number);
        });
    }
    if (!m_parallel)
        return reader.next(addLine);
    // Runs that only LF ends are cut on the workers.
    return reader.next(addLine,
                       [&](const ByteInput::Run& run) { m_parallel->addRun(run, source); });
}

void BatchExtraction::inOrder(std::function<void()> action)
{
    if (m_parallel)
        m_parallel->inOrder(std::move(action));
    else
        action();
}

void BatchExtraction::drain()
{
    if (m_parallel)
        m_parallel->drain();
}

void BatchExtraction::finish()
{
    if (m_parallel)
        m_parallel->finish();
}

} // namespace hostrake

#include "BatchExtraction.h"

#include "ByteInput.h"
#include "ParallelExtraction.h"

namespace hostrake {

BatchExtraction::BatchExtraction(int jobs, bool trackPositions, bool registrable,
                                 qsizetype chunkBytes, const RegistrableRules& rules)
    : m_tally(trackPositions)
    , m_counter(registrable, rules)
{
    if (jobs > 1)
        m_parallel =
            std::make_unique<ParallelExtraction>(jobs, registrable, chunkBytes, m_tally, m_counter);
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
    if (m_parallel)
        m_parallel->add(url, source, line);
    else
        m_tally.count(m_counter, m_counter.reduce(url), m_input, source, line);
}

void BatchExtraction::addAscii(QByteArrayView url, const QString& source, qint64 line)
{
    if (m_parallel)
        m_parallel->addAscii(url, source, line);
    else
        m_tally.count(m_counter, m_counter.reduceAscii(url), m_input, source, line);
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
    const auto addLine = [&](const ByteInput::Line& line) {
        if (line.tooLong)
            lineTooLong(source, line.number);
        else if (line.text.isNull())
            addAscii(line.ascii, source, line.number);
        else
            add(line.text, source, line.number);
    };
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

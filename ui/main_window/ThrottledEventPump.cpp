/*
 * Runs pending window events from inside long commands, at most once per interval, timed from the
 * end of the previous run.
 */
#include "ThrottledEventPump.h"

#include <QCoreApplication>

namespace hostrake {

// Milliseconds become nanoseconds in 64 bits, so the default 10 gives 10,000,000.
ThrottledEventPump::ThrottledEventPump(int intervalMs)
    : m_intervalNs(qint64(intervalMs) * 1000000)
{
    m_sinceLast.start();
}

void ThrottledEventPump::yield()
{
    if (m_sinceLast.nsecsElapsed() < m_intervalNs)
        return;
    QCoreApplication::processEvents();
    m_sinceLast.restart();
}

} // namespace hostrake

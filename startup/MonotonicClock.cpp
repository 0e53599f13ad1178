#include "MonotonicClock.h"

#include <QEventLoop>
#include <QTimer>

#include <cmath>

namespace hostrake {

MonotonicClock::MonotonicClock()
{
    m_timer.start();
}

double MonotonicClock::now() const
{
    return double(m_timer.nsecsElapsed()) / 1e9;
}

void MonotonicClock::processEventsFor(double seconds)
{
    // Whole milliseconds, rounded up, so the last pass does not wake a
    // fraction of a millisecond early and go round again for nothing.
    const double ms = std::ceil(seconds * 1000.0);
    const int interval = ms < 1 ? 1 : ms > 3600000 ? 3600000 : int(ms);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(interval);
    loop.exec();
}

} // namespace hostrake

#pragma once

#include "StartupClock.h"

#include <QElapsedTimer>

namespace hostrake {

// The program's clock: the system's monotonic clock, and a local event loop
// that sleeps until a timer or a window event wakes it.
class MonotonicClock final : public StartupClock {
public:
    MonotonicClock();
    double now() const override;
    void processEventsFor(double seconds) override;

private:
    QElapsedTimer m_timer;
};

} // namespace hostrake

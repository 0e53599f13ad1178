#pragma once

#include "EventPump.h"

#include <QElapsedTimer>

namespace hostrake {

// Lets window events run from inside long commands. Commands yield once per
// item; processing events that often would cost more than the work itself on
// a million items, so events are processed only when some milliseconds have
// passed since the last time. That keeps the window repainting and usable.
class ThrottledEventPump final : public EventPump {
public:
    explicit ThrottledEventPump(int intervalMs = 10);

    void yield() override;

private:
    QElapsedTimer m_sinceLast;
    qint64 m_intervalNs;
};

} // namespace hostrake

#pragma once

namespace hostrake {

// Lets pending window events run from inside a long command, so the window
// repaints and stays usable. Commands call it once per item; implementations
// may process events less often than they are asked to.
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void yield() = 0;
};

} // namespace hostrake

#pragma once

namespace hostrake {

// The progress bar of the main window: a whole number from 0 to 100.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void setValue(int value) = 0;
};

} // namespace hostrake

#pragma once

namespace hostrake {

// Random numbers r with 0 <= r < 1, evenly spread.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double next() = 0;
};

} // namespace hostrake

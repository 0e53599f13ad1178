#pragma once

#include "RandomSource.h"

#include <QRandomGenerator>

namespace hostrake {

// A generator seeded from the system's entropy source when it is made, so
// every start of the program draws a different sequence.
class SystemRandomSource final : public RandomSource {
public:
    SystemRandomSource();
    double next() override;

private:
    QRandomGenerator m_generator;
};

} // namespace hostrake

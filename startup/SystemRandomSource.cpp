/*
 * Draws numbers in [0, 1) from one generator seeded at construction.
 */
#include "SystemRandomSource.h"

namespace hostrake {

SystemRandomSource::SystemRandomSource()
    : m_generator(QRandomGenerator::securelySeeded())
{
}

double SystemRandomSource::next()
{
    return m_generator.generateDouble(); // [0, 1), 53 random bits
}

} // namespace hostrake

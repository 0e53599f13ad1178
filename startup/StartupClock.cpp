/*
 * Waits a span by asking the clock for the remainder until that much has passed.
 */
#include "StartupClock.h"

namespace hostrake {

void WaitSeconds(StartupClock& clock, double seconds)
{
    const double start = clock.now();
    for (double elapsed = 0; elapsed < seconds; elapsed = clock.now() - start)
        clock.processEventsFor(seconds - elapsed);
}

} // namespace hostrake

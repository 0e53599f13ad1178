#pragma once

namespace hostrake {

// The clock the start-up waits run on, together with the way they let window
// events run while they wait. The program uses a monotonic clock, so a wait
// that spans midnight or a change of the system time still ends on time;
// tests drive time by hand.
class StartupClock {
public:
    virtual ~StartupClock() = default;
    // Seconds since an arbitrary fixed point; never goes backwards.
    virtual double now() const = 0;
    // Lets window events run, sleeping while there are none, for at most
    // about `seconds`. May return early; callers check the clock again.
    virtual void processEventsFor(double seconds) = 0;
};

// Returns once `seconds` have passed on the clock, letting window events run
// the whole time without keeping the processor busy.
void WaitSeconds(StartupClock& clock, double seconds);

} // namespace hostrake

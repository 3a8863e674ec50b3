#pragma once
// How long the window would go without handling its events during a run.
// The window handles them at the first call from the run (a row stepped, a
// wait for the database) that comes at least kEventPumpInterval after it
// last did; the meter follows the same rule and keeps the longest stretch
// between two such turns. The command line, which has no events, measures
// with it what the window would get.

#include <chrono>

namespace kel {

// The window's event pump runs at most this often, however often it is called.
inline constexpr std::chrono::milliseconds kEventPumpInterval{50};

class EventGapMeter {
public:
    using Clock = std::chrono::steady_clock;

    EventGapMeter() : start_(Clock::now()), last_(start_) {}

    bool due(Clock::time_point now = Clock::now()) const { return now - last_ >= kEventPumpInterval; }
    // The events are handled now: the stretch since they last were counts.
    void handled(Clock::time_point now = Clock::now()) {
        if (now - last_ > longest_) {
            longest_ = now - last_;
            longestEnd_ = now;
        }
        last_ = now;
    }
    // A call from the run: the events are handled when due. True when they are.
    bool turn(Clock::time_point now = Clock::now()) {
        if (!due(now)) return false;
        handled(now);
        return true;
    }
    // Handling the events (a repaint, a message box's own loop) ended now.
    void restart(Clock::time_point now = Clock::now()) { last_ = now; }

    std::chrono::milliseconds longest() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(longest_);
    }
    // When the longest stretch ended, counted from the meter's start: which
    // part of a run it was.
    std::chrono::milliseconds longestEndedAt() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(longestEnd_ - start_);
    }

private:
    Clock::time_point start_;
    Clock::time_point longestEnd_{start_};
    Clock::time_point last_;
    Clock::duration longest_{};
};

}  // namespace kel

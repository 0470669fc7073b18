// The frame pacing rule shared by the paced platforms: the next due time
// from the previous one, the time now and the period.
#include "src/display/pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct PacingCase {
    const char *what;
    long long previous_due, now, period;
    long long next_due;
};

// Times as the platforms see them: small numbers, CLOCK_MONOTONIC
// nanoseconds after days of uptime (the XScreenSaver hack, 60 a second) and
// a 10 MHz performance counter (the Windows saver, 60 a second).
const PacingCase CASES[] = {
    {"the timeline starts now", 5000, 5000, 1000, 6000},
    {"early: due one period after the previous due time", 1000, 1100, 1000, 2000},
    {"drawing counts towards the period", 1000, 1900, 1000, 2000},
    {"due exactly now", 1000, 2000, 1000, 2000},
    {"late by less than a period: the schedule holds", 1000, 2999, 1000, 2000},
    {"late by exactly a period: the schedule still holds", 1000, 3000, 1000, 2000},
    {"late by more than a period: anew from now", 1000, 3001, 1000, 3001},
    {"after a long stall: anew from now", 1000, 900000, 1000, 900000},
    {"nanoseconds, on time", 400000000000000LL, 400000005000000LL, 16667000, 400000016667000LL},
    {"nanoseconds, more than a period late", 400000000000000LL, 400000040000000LL, 16667000,
     400000040000000LL},
    {"counter ticks, late by less than a period", 86400000000000LL, 86400000300000LL, 166667,
     86400000166667LL},
    {"counter ticks, more than a period late", 86400000000000LL, 86400000333335LL, 166667,
     86400000333335LL},
};

TEST(Pacing, NextDueTime)
{
    for (const PacingCase &c : CASES)
        EXPECT_EQ(pacing_next_due(c.previous_due, c.now, c.period), c.next_due) << c.what;
}

// A paced loop: each frame takes draw time, then waits until it is due.
// Frames keep to the period's grid whatever each one took, and after a
// stall the frames do not come faster than one a period to catch up.
TEST(Pacing, StallStartsTheTimelineAnewWithoutCatchingUp)
{
    const long long period = 100;
    const std::vector<long long> draw_times = {30, 90, 40, 450, 20, 60, 10};
    long long now = 0, due = 0;
    std::vector<long long> dues;
    for (long long draw : draw_times) {
        now += draw;
        due = pacing_next_due(due, now, period);
        dues.push_back(due);
        if (now < due)
            now = due;
    }
    // On the grid up to the stall; the stalled frame (presented at 750, when
    // it was due at 400) restarts the timeline from 750, and the grid goes
    // on from there.
    EXPECT_EQ(dues, (std::vector<long long>{100, 200, 300, 750, 850, 950, 1050}));
}

}  // namespace

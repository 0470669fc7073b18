// The frame pacing rule shared by the paced platforms (the next due time
// from the previous one, the time now and the period), the pacer around it,
// and the stop request with the stop on signals.
#include "src/display/pacing.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/display/pacer.h"
#include "src/display/stop_request.h"
#include "src/display/stop_signals.h"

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

// The pacer's timeline starts at the first presentation; before it, and
// always when unpaced, a frame may come at once.
TEST(Pacer, TimelineStartsAtTheFirstPresentation)
{
    Pacer pacer;
    pacer_start(&pacer, 100);
    EXPECT_EQ(pacer_due(&pacer, 5000), 5000) << "before any frame";
    pacer_presented(&pacer, 5000);
    EXPECT_EQ(pacer_due(&pacer, 5010), 5100) << "one period after the first";
    pacer_presented(&pacer, 5180);
    EXPECT_EQ(pacer_due(&pacer, 5180), 5200) << "late by less than a period: the grid holds";
    pacer_presented(&pacer, 5450);
    EXPECT_EQ(pacer_due(&pacer, 5450), 5450) << "more than a period late: anew from now";
    EXPECT_EQ(pacer.frames, 3u);

    Pacer unpaced;
    pacer_start(&unpaced, 0);
    pacer_presented(&unpaced, 10);
    pacer_presented(&unpaced, 11);
    EXPECT_EQ(pacer_due(&unpaced, 12), 12);
    EXPECT_EQ(unpaced.frames, 2u);
}

TEST(Pacer, PeriodOfARateIsRoundedUpSoTheRateIsNeverExceeded)
{
    const struct {
        double rate;
        long long period;
    } cases[] = {{60, 16666667},    {10, 100000000}, {1000, 1000000}, {7, 142857143},
                 {0.5, 2000000000}, {0, 0},          {-3, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(pacer_period_of_rate(c.rate), c.period) << c.rate;
}

// One line a second, of the frames after the interval's start; none before
// the first frame or before the second is up.
TEST(Pacer, RateLineOncePerSecond)
{
    Pacer pacer;
    pacer_start(&pacer, 0);
    char line[96] = "untouched";
    EXPECT_FALSE(pacer_rate_line(&pacer, 5 * PACER_SECOND_NS, "w", line, sizeof line));
    const long long start = 7 * PACER_SECOND_NS;
    for (int i = 0; i <= 30; i++)
        pacer_presented(&pacer, start + i * PACER_SECOND_NS / 30);
    EXPECT_FALSE(pacer_rate_line(&pacer, start + PACER_SECOND_NS - 1, "w", line, sizeof line));
    EXPECT_STREQ(line, "untouched");
    ASSERT_TRUE(
        pacer_rate_line(&pacer, start + PACER_SECOND_NS, "shellwave-saver", line, sizeof line));
    EXPECT_STREQ(line, "shellwave-saver: 30.0 frames a second, 31 frames");
    // Nothing drawn in the next two seconds: a line of none.
    ASSERT_TRUE(
        pacer_rate_line(&pacer, start + 3 * PACER_SECOND_NS, "out: A-1", line, sizeof line));
    EXPECT_STREQ(line, "out: A-1: 0.0 frames a second, 31 frames");
}

bool readable(int fd)
{
    struct pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}

// A wake without a stop, then a stop: each makes the pipe readable, and
// only the stop is a stop.  In a child of its own, as the request is once
// for the process: the exit status names the first step that went wrong.
int wake_and_stop()
{
    int fd = stop_wake_fd();
    if (fd < 0)
        return 1;
    if (stop_wake_fd() != fd)
        return 2;  // one pipe for the process
    if (readable(fd))
        return 3;
    wake_waits();
    if (!readable(fd) || stop_requested())
        return 4;
    drain_wake();
    if (readable(fd))
        return 5;
    request_stop();
    if (!stop_requested() || !readable(fd))
        return 6;
    return 0;
}

TEST(StopRequest, WakesAWaitAndStops)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(wake_and_stop());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed";
}

double seconds_now()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

// What a process with stop_on_signals does on each signal, in a child of
// its own: a loop that checks the request ends with status 0 at once; a
// loop that never looks (stuck on a peer) is ended by the watchdog, with
// status 0, within a second; a forwarded child gets SIGTERM at once.
TEST(StopSignals, EndTheProcessWithinASecond)
{
    const struct {
        int signal;
        bool looks;
    } cases[] = {
        {SIGTERM, true}, {SIGINT, true}, {SIGHUP, true}, {SIGTERM, false}, {SIGHUP, false}};
    for (const auto &c : cases) {
        std::string what =
            std::string(strsignal(c.signal)) + (c.looks ? ", loop looks" : ", stuck");
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            stop_on_signals();
            // The grandchild execs, which gives it the default handlers; the
            // close-on-exec pipe tells when it has.
            int execd[2];
            if (pipe2(execd, O_CLOEXEC) != 0)
                _exit(8);
            pid_t grandchild = fork();
            if (grandchild == 0) {
                execl("/bin/sleep", "sleep", "30", (char *)NULL);
                _exit(127);
            }
            close(execd[1]);
            char none;
            while (read(execd[0], &none, 1) > 0) {
            }
            stop_signals_forward_to(grandchild);
            ssize_t ignored = write(ready[1], "x", 1);
            (void)ignored;
            while (!(c.looks && stop_requested()))
                pause();
            int status = 0;
            waitpid(grandchild, &status, 0);
            // The grandchild ended by the forwarded SIGTERM: 0, else 9.
            _exit(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM ? 0 : 9);
        }
        char byte;
        ASSERT_EQ(read(ready[0], &byte, 1), 1) << what;
        close(ready[0]);
        close(ready[1]);
        double sent = seconds_now();
        kill(child, c.signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child) << what;
        double took = seconds_now() - sent;
        ASSERT_TRUE(WIFEXITED(status)) << what;
        EXPECT_EQ(WEXITSTATUS(status), 0) << what;
        EXPECT_LT(took, 1.0) << what;
        if (!c.looks) {
            EXPECT_GE(took, 0.5) << what << ": the watchdog, not the loop, ended it";
        }
    }
}

}  // namespace

// The program's main and frame loop, run as a child process over the scripted
// headless platform (tests/scripted_platform.cpp) in the default data
// folder: the order of set-up, polls, frames, cursor calls and presentations,
// the clock each frame sees, the ways Escape ends the loop, and the clock's
// plateau at 2^24.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "tests/scripted_run.h"

namespace
{

struct Poll {
    double clock;
    int vertices;
    unsigned shell_texture, mesh_texture;
    int quadric;
};

struct Present {
    double clock;
    int lit;
    unsigned sum;
};

struct LoopRun {
    int status = -1;
    std::vector<Poll> polls;
    std::vector<Present> cursors;  // what had been drawn when the cursor call came
    std::vector<Present> presents;
    std::vector<std::string> calls;  // "poll 0", "cursor 0", "present 0", ... in order
};

// Runs the scripted program in the data folder with the given key script and
// starting clock, and collects what it reports.
LoopRun run_loop(const std::string &keys, const std::string &clock = "")
{
    scripted_run child = run_scripted(SHELLWAVE_TEST_DATA_DIR, keys, clock);
    LoopRun run;
    size_t start = 0;
    for (size_t end; (end = child.out.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = child.out.substr(start, end - start);
        int index = 0;
        Poll p{};
        Present f{};
        if (sscanf(line.c_str(), "poll %d clock %lf vertices %d textures %u %u quadric %d", &index,
                   &p.clock, &p.vertices, &p.shell_texture, &p.mesh_texture, &p.quadric) == 6) {
            EXPECT_EQ(index, (int)run.polls.size());
            run.polls.push_back(p);
            run.calls.push_back("poll " + std::to_string(index));
        } else if (sscanf(line.c_str(), "cursor %d clock %lf lit %d sum %x", &index, &f.clock,
                          &f.lit, &f.sum) == 4) {
            EXPECT_EQ(index, (int)run.cursors.size());
            run.cursors.push_back(f);
            run.calls.push_back("cursor " + std::to_string(index));
        } else if (sscanf(line.c_str(), "present %d clock %lf lit %d sum %x", &index, &f.clock,
                          &f.lit, &f.sum) == 4) {
            EXPECT_EQ(index, (int)run.presents.size());
            run.presents.push_back(f);
            run.calls.push_back("present " + std::to_string(index));
        } else {
            ADD_FAILURE() << "unexpected output: " << line;
        }
    }
    if (!child.err.empty())
        fprintf(stderr, "%s", child.err.c_str());
    run.status = child.status;
    return run;
}

void expect_scene_set_up(const Poll &p)
{
    EXPECT_GT(p.vertices, 0);
    EXPECT_NE(p.shell_texture, 0u);
    EXPECT_NE(p.mesh_texture, 0u);
    EXPECT_NE(p.shell_texture, p.mesh_texture);
    EXPECT_EQ(p.quadric, 1);
}

}  // namespace

// How many frames each key script lets through before the loop ends.
TEST(MainLoop, EscapeEndsTheLoopAtTheFirstPollThatSeesIt)
{
    struct Case {
        const char *keys;
        int presented;
    } cases[] = {
        {"down@0", 0},        // down at the very first poll: no frame at all
        {"tap@0", 0},         // tapped before the first poll
        {"down@5", 5},        // held down from the sixth poll on
        {"tap@3", 3},         // pressed and released between polls 2 and 3
        {"tap@2,down@9", 2},  // the tap, not the later press, ends it
        {"down@4,up@4", 4},   // released again before the poll: still seen
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        LoopRun run = run_loop(c.keys);
        EXPECT_EQ(run.status, 0);
        ASSERT_EQ((int)run.presents.size(), c.presented);
        // One poll per presented frame, plus the one that ended the loop.
        ASSERT_EQ((int)run.polls.size(), c.presented + 1);
        // setup_scene has run before the first poll.
        expect_scene_set_up(run.polls[0]);
    }
}

TEST(MainLoop, EachFrameSeesItsOwnClockFromZero)
{
    LoopRun run = run_loop("down@6");
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.presents.size(), 6u);
    for (size_t k = 0; k < run.presents.size(); k++) {
        SCOPED_TRACE(k);
        // Poll k, the frame composed after it and its presentation all see k;
        // the clock advances only after the presentation.
        EXPECT_EQ(run.polls[k].clock, (double)k);
        EXPECT_EQ(run.presents[k].clock, (double)k);
        EXPECT_GT(run.presents[k].lit, 0) << "the frame is black";
        if (k > 0) {
            EXPECT_NE(run.presents[k].sum, run.presents[k - 1].sum) << "the picture did not move";
        }
    }
    EXPECT_EQ(run.polls[6].clock, 6.0);
}

TEST(MainLoop, ClockStopsAtTwoToThe24AndFramesGoOn)
{
    const double plateau = 16777216.0;  // 2^24
    LoopRun run = run_loop("down@6", "16777214");
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.presents.size(), 6u);
    const double expected[] = {plateau - 2, plateau - 1, plateau, plateau, plateau, plateau};
    for (size_t k = 0; k < 6; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(run.presents[k].clock, expected[k]);
        EXPECT_GT(run.presents[k].lit, 0);
    }
    EXPECT_EQ(run.polls[6].clock, plateau);
    // From the plateau on the picture no longer changes.
    for (size_t k = 3; k < 6; k++)
        EXPECT_EQ(run.presents[k].sum, run.presents[2].sum);
}

// Call for call: poll, frame, cursor, present, then the clock advances.  The
// cursor call sees the finished frame (the same pixels as its presentation)
// and the frame's own clock; the next poll sees the clock one further.
TEST(MainLoop, EachPassPollsComposesHidesTheCursorPresentsThenAdvancesTheClock)
{
    LoopRun run = run_loop("down@3");
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> expected = {"poll 0",    "cursor 0",  "present 0", "poll 1",
                                               "cursor 1",  "present 1", "poll 2",    "cursor 2",
                                               "present 2", "poll 3"};
    ASSERT_EQ(run.calls, expected);
    for (size_t k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        EXPECT_GT(run.cursors[k].lit, 0) << "the cursor call came before the frame was composed";
        EXPECT_EQ(run.cursors[k].sum, run.presents[k].sum)
            << "the frame changed after the cursor call";
        EXPECT_EQ(run.cursors[k].clock, (double)k);
        EXPECT_EQ(run.presents[k].clock, (double)k);
        EXPECT_EQ(run.polls[k + 1].clock, (double)(k + 1));
    }
}

// A status line for a tool's long work, on the terminal only: one line on
// stderr, redrawn in place, and nothing at all when stderr is not a
// terminal (a pipe, a file, a log), so that scripts see only the tool's
// own messages.
//
// The line may be drawn by a child process (the import reads models in an
// isolated child): what the line needs lives in memory shared with every
// child forked after open_line(), so the child's stages and their times
// reach the parent, which ends the line.
//
// Work in stages:   begin_stage("simplifying", "4500000 triangles to 5000")
//                   stage_step(done, total) / stage_percent(p)
// The process that runs a stage redraws it a few times a second from a
// thread of its own with the time spent so far, so a library call that
// runs long without reporting still shows that the work goes on.  Such a
// process must not fork afterwards.
#ifndef SHELLWAVE_PROGRESS_H
#define SHELLWAVE_PROGRESS_H

#include <cstddef>
#include <string>

namespace progress {

// Starts a line that begins with label (e.g. "shellwave-assets: model.glb")
// if stderr is a terminal; false, and every other call does nothing, if not.
bool open_line(const std::string &label);
bool line_shown();
// Seconds since the line was opened (0 if it is not shown).
double seconds_open();

// Draws label + text, cut to the terminal's width; at most ten times a
// second unless forced.
void show(const std::string &text, bool force = false);

// A stage of the work: its name and what it works on; drawn at once.
void begin_stage(const char *name, const std::string &detail = "");
// How far the current stage is: "3/7", or a percentage.
void stage_step(size_t done, size_t total);
void stage_percent(double percent);
// The stage that is running takes one more of its total steps.
void stage_advance();
// The current stage is over (its time is recorded).
void end_stage();

// The stages' times for a summary: "reading 1.2 s, simplifying 12.6 s",
// each stage that took at least a tenth of a second; empty if none did.
std::string stage_times();

// Ends the line: the last drawn text stays and the cursor goes to the next
// line (keep_line), or the line is wiped (clear_line), or replaced by one
// summary line (end_with).  Then the line is closed.
void keep_line();
void clear_line();
void end_with(const std::string &summary);

}  // namespace progress

#endif

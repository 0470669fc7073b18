// The status line where the tool has no terminal to draw it on: not drawn.
// The line's stages are drawn by the isolated child from a thread of its own
// and reach the tool through memory shared across fork.  The Windows tool
// has neither (its thread model has no std::thread, its child is a new
// process), the web page's importer has neither and no terminal (it runs in
// a worker), so these tools print only their own messages, as the Linux
// tool does when stderr is not a terminal.
#include "tools/common/progress.h"

namespace progress {

bool open_line(const std::string &) { return false; }
bool line_shown() { return false; }
double seconds_open() { return 0.0; }
void show(const std::string &, bool) {}
void begin_stage(const char *, const std::string &) {}
void stage_step(size_t, size_t) {}
void stage_percent(double) {}
void stage_advance() {}
void end_stage() {}
std::string stage_times() { return ""; }
void keep_line() {}
void clear_line() {}
void end_with(const std::string &) {}

}  // namespace progress

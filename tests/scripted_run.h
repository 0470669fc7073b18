// Runs the program's main and frame loop over the scripted headless platform
// (tests/scripted_platform.cpp) as a child process.
#ifndef SHELLWAVE_SCRIPTED_RUN_H
#define SHELLWAVE_SCRIPTED_RUN_H

#include <string>

struct scripted_run {
    int status;       // exit status, -1 if it did not exit
    std::string out;  // what the scripted platform reported, a line an event
    std::string err;
};

// In folder, with the Escape script keys ("down@5", "tap@2,down@9", ...) and,
// unless empty, the clock the loop starts from.
scripted_run run_scripted(const std::string &folder, const std::string &keys,
                          const std::string &clock = "");

#endif

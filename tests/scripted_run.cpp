// The scripted program as a child process, its stdout read through a pipe
// and its stderr through a temporary file.
#include "tests/scripted_run.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

scripted_run run_scripted(const std::string &folder, const std::string &keys,
                          const std::string &clock)
{
    const char *tmp = getenv("TMPDIR");
    std::string err = std::string(tmp ? tmp : "/tmp") + "/shellwave-stderr-XXXXXX";
    int fd = mkstemp(err.data());
    if (fd >= 0)
        close(fd);
    std::string command = "cd '" + folder + "' && SHELLWAVE_SCRIPT_KEYS='" + keys + "'";
    if (!clock.empty())
        command += " SHELLWAVE_SCRIPT_CLOCK='" + clock + "'";
    command += " '" SHELLWAVE_SCRIPTED_EXE "' 2>'" + err + "'";
    scripted_run run{-1, "", ""};
    FILE *out = popen(command.c_str(), "r");
    if (!out)
        return run;
    char line[512];
    while (fgets(line, sizeof line, out))
        run.out += line;
    int status = pclose(out);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream text(err);
    run.err.assign(std::istreambuf_iterator<char>(text), {});
    unlink(err.c_str());
    return run;
}

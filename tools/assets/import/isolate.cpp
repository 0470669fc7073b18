// shellwave-assets: library code on untrusted files, run in a forked child
// process under limits (see isolate.h); isolate_win32.cpp does the same on
// Windows.
//
// The child reports through a pipe with one frame: a kind byte ('K' done,
// 'E' refused with a message, 'M' out of memory), an 8-byte little-endian
// length and that many bytes.  The parent reads the pipe while it waits, so
// a payload of any size flows, and decides from the frame and the child's
// exit how the run ended.
#include "tools/assets/import/isolate.h"

#include "tools/common/fd_io.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define SHELLWAVE_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SHELLWAVE_UNDER_SANITIZER 1
#endif

namespace assets {

namespace {

int result_pipe = -1;   // the child's write end
int child_seconds = 0;  // the child's own processor-time limit, for isolation_progress
const int CPU_BACKSTOP_MARGIN = 1;

bool send_frame(char kind, const void *data, size_t size) {
    uint8_t head[9];
    head[0] = (uint8_t)kind;
    put_length(head + 1, size);
    return write_all(result_pipe, head, sizeof head) && write_all(result_pipe, data, size);
}

// Called by operator new when an allocation fails: nothing more can be
// allocated, so report at once and end the child.
void out_of_memory() {
    send_frame('M', "", 0);
    _exit(0);
}

[[noreturn]] void run_child(const IsolationLimits &limits, const std::string &subject,
                            const std::string &library, const IsolatedWork &work, pid_t parent) {
    // The child ends with the tool, even when the tool is killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (memory_limit_applies()) {
        struct rlimit memory = {(rlim_t)limits.memory_bytes, (rlim_t)limits.memory_bytes};
        setrlimit(RLIMIT_AS, &memory);
    }
    // Processor time, the backstop of the parent's wall-clock deadline:
    // SIGXCPU a second past the limit (moved on by progress), so that the
    // deadline, which busy work reaches at the same time, always comes
    // first; SIGKILL at the end of the longest span.
    child_seconds = limits.seconds + CPU_BACKSTOP_MARGIN;
    struct rlimit cpu = {(rlim_t)child_seconds, (rlim_t)limits.seconds * PROGRESS_SPAN_FACTOR + 2};
    setrlimit(RLIMIT_CPU, &cpu);
    // The library's own diagnostics (assertion texts and the like) would
    // come before the one line the tool prints; the sanitizers' reports are
    // kept.
    if (memory_limit_applies()) {
        int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (quiet >= 0) dup2(quiet, 2);
    }
    // A fault ends the child with its signal, whatever handlers the parent had.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGXCPU, SIGPIPE}) signal(sig, SIG_DFL);
    std::set_new_handler(out_of_memory);

    std::vector<uint8_t> payload;
    std::string error;
    bool ok = run_work(subject, library, work, payload, error);
    bool sent =
        ok ? send_frame('K', payload.data(), payload.size()) : send_frame('E', error.data(), error.size());
    _exit(sent ? 0 : 1);
}

// How often the parent looks at the child's resident memory.  Memory is
// filled at a few GB a second at most, so the child overshoots the limit by
// well under a few hundred MB before it is stopped.
const int MEMORY_WATCH_MS = 20;

uint64_t resident_bytes(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", (int)pid);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[128];
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return 0;
    text[n] = 0;
    unsigned long long size = 0, resident = 0;
    if (std::sscanf(text, "%llu %llu", &size, &resident) != 2) return 0;
    return (uint64_t)resident * (uint64_t)sysconf(_SC_PAGESIZE);
}

std::string signal_text(int sig) {
    const char *name = strsignal(sig);
    return "signal " + std::to_string(sig) + (name ? std::string(", ") + name : std::string());
}

}  // namespace

void isolation_progress() {
    if (result_pipe < 0) return;
    // A progress byte comes before the result frame; the parent counts the
    // child's time from it.
    char mark = 'P';
    write_all(result_pipe, &mark, 1);
    struct rusage usage;
    struct rlimit cpu;
    if (getrusage(RUSAGE_SELF, &usage) == 0 && getrlimit(RLIMIT_CPU, &cpu) == 0) {
        rlim_t used = (rlim_t)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec);
        cpu.rlim_cur = std::min<rlim_t>(used + (rlim_t)child_seconds, cpu.rlim_max);
        setrlimit(RLIMIT_CPU, &cpu);
    }
}

bool in_isolated_child() { return result_pipe >= 0; }

bool memory_limit_applies() {
#ifdef SHELLWAVE_UNDER_SANITIZER
    return false;
#else
    return true;
#endif
}

IsolationResult run_isolated(const std::string &subject, const std::string &library,
                             const IsolationLimits &limits, const IsolatedWork &work) {
    IsolationResult result;
    const std::string who = subject + ": " + library;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        result.error = who + " could not be started (" + std::strerror(errno) + ")";
        return result;
    }
    std::fflush(nullptr);  // the child must not write the parent's buffered output again
    pid_t parent = getpid();
    pid_t child = fork();
    if (child < 0) {
        result.error = who + " could not be started (" + std::strerror(errno) + ")";
        close(fds[0]);
        close(fds[1]);
        return result;
    }
    if (child == 0) {
        close(fds[0]);
        result_pipe = fds[1];
        run_child(limits, subject, library, work, parent);
    }
    close(fds[1]);

    using clock = std::chrono::steady_clock;
    const clock::time_point start = clock::now(),
                            last_call = start + std::chrono::seconds(limits.seconds) * PROGRESS_SPAN_FACTOR;
    clock::time_point deadline = start + std::chrono::seconds(limits.seconds);
    auto left_ms = [&]() {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        return left > 0 ? (int)left : 0;
    };
    std::vector<uint8_t> received;
    bool late = false, out_of_memory = false, result_started = false;
    // Read until the child closes its end, within the deadline; progress
    // bytes before the result move the deadline on.  The child's resident
    // memory is watched meanwhile, which bounds it also where the
    // address-space limit cannot apply (the sanitizers' run-times).
    for (;;) {
        struct pollfd p = {fds[0], POLLIN, 0};
        int ready = poll(&p, 1, std::min(left_ms(), MEMORY_WATCH_MS));
        if (ready < 0 && errno == EINTR) continue;
        if (resident_bytes(child) > limits.memory_bytes) {
            out_of_memory = true;
            break;
        }
        if (ready == 0) {
            if (left_ms() > 0) continue;
            late = true;
            break;
        }
        uint8_t chunk[65536];
        ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        ssize_t at = 0;
        for (; !result_started && at < n; ++at) {
            if (chunk[at] != 'P') {
                result_started = true;
                break;
            }
            deadline = std::min(last_call, clock::now() + std::chrono::seconds(limits.seconds));
        }
        received.insert(received.end(), chunk + at, chunk + n);
    }
    if (out_of_memory) {
        close(fds[0]);
        kill(child, SIGKILL);
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
        result.outcome = IsolationOutcome::out_of_memory;
        result.error = who + " ran out of memory (limit " + size_text(limits.memory_bytes) + ")";
        return result;
    }
    close(fds[0]);
    // Then wait for the child to end, still within the deadline.
    int status = 0;
    for (;;) {
        pid_t done = late ? 0 : waitpid(child, &status, WNOHANG);
        if (done < 0 && errno == EINTR) continue;
        if (done == child) break;
        if (done < 0) {  // cannot happen for our own child; treat as no result
            result.error = who + " ended without a result";
            return result;
        }
        if (late || left_ms() == 0) {
            kill(child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
            result.outcome = IsolationOutcome::timed_out;
            result.error = timeout_text(who, limits, deadline >= last_call);
            return result;
        }
        usleep(200);  // the child has closed its pipe and is ending: look again soon
    }

    if (WIFSIGNALED(status)) {
        int sig = WTERMSIG(status);
        if (sig == SIGXCPU) {
            result.outcome = IsolationOutcome::timed_out;
            result.error =
                who + " took longer than " + std::to_string(limits.seconds) + " s of processor time";
        } else {
            result.outcome = IsolationOutcome::crashed;
            result.error = who + " crashed (" + signal_text(sig) + ")";
        }
        return result;
    }
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result_of_frame(who, limits, received, code);
}

}  // namespace assets

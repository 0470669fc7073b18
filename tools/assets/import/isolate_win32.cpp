// shellwave-assets on Windows: library code on untrusted files, run in a
// child process under limits (see isolate.h).
//
// Windows has no fork, so the child is this same program started again
// with the same command line and SHELLWAVE_ISOLATED_CHILD naming the
// inherited write end of a pipe.  Every command reaches its isolated step
// with nothing done before it but reading its arguments, so the child gets
// there too; instead of starting another child it does the work, sends the
// result frame (as on Linux: progress bytes 'P', then 'K', 'E' or 'M', an
// 8-byte length and the bytes) and ends.  The child runs in a job object:
// 2 GiB of committed memory, killed when the tool's handle to the job
// closes (the tool ending in any way), an unhandled exception ends it
// without a dialog.  The tool kills it at the wall-clock deadline.
#include "tools/assets/import/isolate.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace assets {

namespace {

const char CHILD_VARIABLE[] = "SHELLWAVE_ISOLATED_CHILD";

HANDLE result_pipe = INVALID_HANDLE_VALUE;  // the child's write end

bool write_all(HANDLE pipe, const void *data, size_t size) {
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        DWORD chunk = size > (1u << 20) ? (1u << 20) : (DWORD)size, written = 0;
        if (!WriteFile(pipe, p, chunk, &written, nullptr) || written == 0) return false;
        p += written;
        size -= written;
    }
    return true;
}

bool send_frame(char kind, const void *data, size_t size) {
    uint8_t head[9];
    head[0] = (uint8_t)kind;
    put_length(head + 1, size);
    return write_all(result_pipe, head, sizeof head) && write_all(result_pipe, data, size);
}

void out_of_memory() {
    send_frame('M', "", 0);
    ExitProcess(0);
}

// The pipe handle given to this process if it is an isolated child.
HANDLE child_pipe() {
    const char *value = std::getenv(CHILD_VARIABLE);
    if (value == nullptr || *value == 0) return INVALID_HANDLE_VALUE;
    return (HANDLE)(uintptr_t)std::strtoull(value, nullptr, 10);
}

LONG WINAPI end_with_exception(EXCEPTION_POINTERS *info) {
    TerminateProcess(GetCurrentProcess(), info->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

[[noreturn]] void run_child(const std::string &subject, const std::string &library,
                            const IsolatedWork &work) {
    result_pipe = child_pipe();
    // A crash ends the child with its exception code, no dialog: the
    // system's error boxes are off, and an unhandled exception ends the
    // process at once instead of reaching a debugger (Wine starts one with
    // a window of its own when a display is there).
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(end_with_exception);
    std::set_new_handler(out_of_memory);
    std::vector<uint8_t> payload;
    std::string error;
    bool ok = run_work(subject, library, work, payload, error);
    bool sent =
        ok ? send_frame('K', payload.data(), payload.size()) : send_frame('E', error.data(), error.size());
    std::fflush(nullptr);
    ExitProcess(sent ? 0 : 1);
}

std::string exception_text(DWORD code) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", (unsigned long)code);
    const char *name = nullptr;
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION:
            name = "access violation";
            break;
        case EXCEPTION_STACK_OVERFLOW:
            name = "stack overflow";
            break;
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
            name = "integer division by zero";
            break;
        case EXCEPTION_ILLEGAL_INSTRUCTION:
            name = "illegal instruction";
            break;
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
            name = "array bounds exceeded";
            break;
        case EXCEPTION_IN_PAGE_ERROR:
            name = "in-page error";
            break;
        case 0xC0000409:
            name = "stack buffer overrun";
            break;
    }
    return std::string("exception ") + hex + (name ? std::string(", ") + name : std::string());
}

std::string system_text(DWORD code) { return "error " + std::to_string((unsigned long)code); }

// The job the child runs in: memory limit, killed with the tool, no
// exception dialogs.
HANDLE make_job(const IsolationLimits &limits) {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info = {};
    info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE |
                                            JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION |
                                            JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    info.ProcessMemoryLimit = (SIZE_T)std::min<uint64_t>(limits.memory_bytes, (SIZE_T)-1);
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof info);
    return job;
}

}  // namespace

void isolation_progress() {
    if (result_pipe == INVALID_HANDLE_VALUE) return;
    char mark = 'P';
    write_all(result_pipe, &mark, 1);
}

bool in_isolated_child() { return child_pipe() != INVALID_HANDLE_VALUE; }

bool memory_limit_applies() { return true; }

IsolationResult run_isolated(const std::string &subject, const std::string &library,
                             const IsolationLimits &limits, const IsolatedWork &work) {
    if (child_pipe() != INVALID_HANDLE_VALUE) run_child(subject, library, work);

    IsolationResult result;
    const std::string who = subject + ": " + library;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 1 << 16)) {
        result.error = who + " could not be started (" + system_text(GetLastError()) + ")";
        return result;
    }
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    // The child's own output goes nowhere: its stdout is the tool's to
    // write, and the library's diagnostics would come before the one line
    // the tool prints.
    HANDLE quiet = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inherit, OPEN_EXISTING, 0, nullptr);
    wchar_t program[32768];
    DWORD program_length = GetModuleFileNameW(nullptr, program, 32768);
    std::wstring command_line = GetCommandLineW();
    std::fflush(nullptr);

    SetEnvironmentVariableA(CHILD_VARIABLE, std::to_string((uintptr_t)write_end).c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = quiet;
    startup.hStdOutput = quiet;
    startup.hStdError = quiet;
    PROCESS_INFORMATION child = {};
    BOOL started = program_length > 0 && program_length < 32768 &&
                   CreateProcessW(program, &command_line[0], nullptr, nullptr, TRUE,
                                  CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup, &child);
    DWORD start_error = GetLastError();
    SetEnvironmentVariableA(CHILD_VARIABLE, nullptr);
    CloseHandle(write_end);
    if (quiet != INVALID_HANDLE_VALUE) CloseHandle(quiet);
    if (!started) {
        CloseHandle(read_end);
        result.error = who + " could not be started (" + system_text(start_error) + ")";
        return result;
    }
    HANDLE job = make_job(limits);
    if (job) AssignProcessToJobObject(job, child.hProcess);
    ResumeThread(child.hThread);
    CloseHandle(child.hThread);

    using clock = std::chrono::steady_clock;
    const clock::time_point start = clock::now(),
                            last_call = start + std::chrono::seconds(limits.seconds) * PROGRESS_SPAN_FACTOR;
    clock::time_point deadline = start + std::chrono::seconds(limits.seconds);
    std::vector<uint8_t> received;
    bool late = false, result_started = false;
    // Read until the child's end of the pipe closes, within the deadline;
    // progress bytes before the result move the deadline on.
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr)) break;  // closed
        if (available == 0) {
            if (clock::now() >= deadline) {
                late = true;
                break;
            }
            WaitForSingleObject(child.hProcess, 1);
            continue;
        }
        uint8_t chunk[65536];
        DWORD n = 0;
        if (!ReadFile(read_end, chunk, available < sizeof chunk ? available : sizeof chunk, &n, nullptr) ||
            n == 0)
            break;
        DWORD at = 0;
        for (; !result_started && at < n; ++at) {
            if (chunk[at] != 'P') {
                result_started = true;
                break;
            }
            deadline = std::min(last_call, clock::now() + std::chrono::seconds(limits.seconds));
        }
        received.insert(received.end(), chunk + at, chunk + n);
    }
    CloseHandle(read_end);
    auto left_ms = [&]() {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        return left > 0 ? (DWORD)left : (DWORD)0;
    };
    if (late || WaitForSingleObject(child.hProcess, left_ms()) != WAIT_OBJECT_0) {
        TerminateProcess(child.hProcess, 1);
        WaitForSingleObject(child.hProcess, INFINITE);
        CloseHandle(child.hProcess);
        if (job) CloseHandle(job);
        result.outcome = IsolationOutcome::timed_out;
        result.error = timeout_text(who, limits, deadline >= last_call);
        return result;
    }
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    if (job) CloseHandle(job);
    // Exception codes have the two top bits set (0xC0000005, ...); a
    // process ends with one when an exception is not handled.
    if ((code & 0xC0000000u) == 0xC0000000u) {
        result.outcome = IsolationOutcome::crashed;
        result.error = who + " crashed (" + exception_text(code) + ")";
        return result;
    }
    return result_of_frame(who, limits, received, (long long)code);
}

}  // namespace assets

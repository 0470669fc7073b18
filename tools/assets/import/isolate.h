// shellwave-assets: running library code on untrusted files in a child
// process, so that a crash, an endless loop or a runaway allocation inside
// the library ends as one clear error line instead of taking the tool down.
//
// The work runs in a forked child with an address-space limit, a processor
// time limit and no core dumps; the parent waits for its result with a
// wall-clock deadline and kills it when the deadline passes.  The child's
// result is a byte payload sent back through a pipe.
#ifndef SHELLWAVE_ISOLATE_H
#define SHELLWAVE_ISOLATE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assets {

struct IsolationLimits {
    uint64_t memory_bytes = 2ull << 30;  // address space of the child; its resident memory too
    int seconds = 60;                    // wall-clock time, and processor time as a backstop
};

// Work that runs long because it has much to do (a model with dozens of
// large textures) says so after each piece: each call gives the child
// another `seconds` from then, up to PROGRESS_SPAN_FACTOR times `seconds`
// in all.  Work that hangs makes no calls and is stopped as before.  Outside
// an isolated child the call does nothing.
const int PROGRESS_SPAN_FACTOR = 16;
void isolation_progress();

// The work done in the child: fills payload and returns true, or returns
// false with a message in error (a whole line, naming the file).
using IsolatedWork = std::function<bool(std::vector<uint8_t> &payload, std::string &error)>;

// How an isolated run ended.
enum class IsolationOutcome { done, refused, crashed, out_of_memory, timed_out, no_result };

struct IsolationResult {
    IsolationOutcome outcome = IsolationOutcome::no_result;
    std::vector<uint8_t> payload;  // the work's payload when done
    std::string error;             // one line for every other outcome
};

// Runs work in a child process under limits.  subject names the input (the
// file) and library the code that reads it ("the import library"); every
// failure comes back as one line such as
//   "model.fbx: the import library crashed (signal 11, Segmentation fault)".
IsolationResult run_isolated(const std::string &subject, const std::string &library,
                             const IsolationLimits &limits, const IsolatedWork &work);

// Whether this process is the isolated child of a tool (on Windows, where
// the child is the same program run again, it must not redo what the tool
// holds, such as the folder lock).
bool in_isolated_child();

// Whether the address-space limit is applied in this build (sanitizer
// run-times reserve terabytes of address space and cannot run under one).
bool memory_limit_applies();

// The child's result frame: a kind byte, an 8-byte little-endian length and
// that many bytes (isolate_parts.cpp).
void put_length(uint8_t *out, uint64_t length);
uint64_t get_length(const uint8_t *in);
// A memory limit in words: "2 GiB", "300 MiB".
std::string size_text(uint64_t bytes);

// The line for work stopped at its deadline; whole_span when the deadline
// was the last one progress can reach.
std::string timeout_text(const std::string &who, const IsolationLimits &limits, bool whole_span);

// In the child: runs work, turning an exception into a refusal, and makes
// the error one line naming subject and library.
bool run_work(const std::string &subject, const std::string &library, const IsolatedWork &work,
              std::vector<uint8_t> &payload, std::string &error);
// In the parent: the outcome from the frame the child sent (received, the
// bytes after any progress marks) and its exit code (0 for a clean end).
IsolationResult result_of_frame(const std::string &who, const IsolationLimits &limits,
                                const std::vector<uint8_t> &received, long long code);

// Several byte strings as one payload, each length-prefixed, and back.
std::vector<uint8_t> pack_parts(const std::vector<std::vector<uint8_t>> &parts);
bool unpack_parts(const std::vector<uint8_t> &payload, std::vector<std::vector<uint8_t>> &parts);

}  // namespace assets

#endif

// shellwave-assets in the web page's importer (WebAssembly in a Web Worker):
// library code on untrusted files, run where the worker runs it.  The worker
// is the isolation: the page ends it when the deadline passes (a progress
// message moves the deadline on, as the child's progress bytes do on the
// desktop), the module's memory cannot grow past the import limit, and a
// trap of the library ends the worker's run, which the page reports.  What
// is left here is what the desktop's child does inside itself: an exception
// is a refusal, and a failed allocation is "ran out of memory" with the
// desktop's words.
#include "tools/assets/import/isolate.h"

#include <emscripten.h>

#include <new>

namespace assets {

namespace {

bool inside_work = false;
bool allocation_failed = false;

// Called by operator new when an allocation fails: noted, then the
// allocation fails as usual (std::bad_alloc), so the library unwinds; the
// import library may catch that itself, the note still stands.
void note_failed_allocation() {
    allocation_failed = true;
    std::set_new_handler(nullptr);
    throw std::bad_alloc();
}

}  // namespace

// clang-format off
EM_JS(void, post_progress, (), {
    if (typeof postMessage == "function")
        postMessage({progress: true});
});
// clang-format on

void isolation_progress() {
    if (inside_work) post_progress();
}

bool in_isolated_child() { return false; }

// The module's memory is bounded by its build (MAXIMUM_MEMORY), which is
// the import limit.
bool memory_limit_applies() { return true; }

IsolationResult run_isolated(const std::string &subject, const std::string &library,
                             const IsolationLimits &limits, const IsolatedWork &work) {
    IsolationResult result;
    const std::string who = subject + ": " + library;
    inside_work = true;
    allocation_failed = false;
    std::new_handler previous = std::set_new_handler(note_failed_allocation);
    std::string error;
    bool ok = run_work(subject, library, work, result.payload, error);
    std::set_new_handler(previous);
    inside_work = false;
    if (allocation_failed) {
        result.payload.clear();
        result.outcome = IsolationOutcome::out_of_memory;
        result.error = who + " ran out of memory (limit " + size_text(limits.memory_bytes) + ")";
    } else if (ok) {
        result.outcome = IsolationOutcome::done;
    } else {
        result.payload.clear();
        result.outcome = IsolationOutcome::refused;
        result.error = error;
    }
    return result;
}

}  // namespace assets

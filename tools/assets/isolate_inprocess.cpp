// shellwave-assets where there is no fork (Windows, WebAssembly): the work
// of run_isolated (isolate.h) runs in the tool's own process.  A refusal, a
// library exception and a failed allocation come back as the same outcomes
// and lines as from a child; a crash or an endless loop inside a library is
// not contained here, and no address-space or time limit applies.  (Those
// need a child process under a job object on Windows and a worker that the
// page can terminate in the browser.)
#include "isolate.h"

#include <exception>
#include <new>

namespace assets {

namespace {

void put_length(uint8_t *out, uint64_t length) {
    for (int k = 0; k < 8; ++k) out[k] = (uint8_t)(length >> (8 * k));
}

uint64_t get_length(const uint8_t *in) {
    uint64_t length = 0;
    for (int k = 0; k < 8; ++k) length |= (uint64_t)in[k] << (8 * k);
    return length;
}

std::string size_text(uint64_t bytes) {
    const uint64_t gib = 1ull << 30, mib = 1ull << 20;
    if (bytes % gib == 0) return std::to_string(bytes / gib) + " GiB";
    return std::to_string(bytes / mib) + " MiB";
}

}  // namespace

bool memory_limit_applies() { return false; }

IsolationResult run_isolated(const std::string &subject, const std::string &library,
                             const IsolationLimits &limits, const IsolatedWork &work) {
    IsolationResult result;
    std::string error;
    bool ok = false;
    try {
        ok = work(result.payload, error);
    } catch (const std::bad_alloc &) {
        result.payload.clear();
        result.outcome = IsolationOutcome::out_of_memory;
        result.error = subject + ": " + library + " ran out of memory (limit " + size_text(limits.memory_bytes) + ")";
        return result;
    } catch (const std::exception &e) {
        error = subject + ": " + library + " failed: " + e.what();
    } catch (...) {
        error = subject + ": " + library + " failed with an unknown exception";
    }
    if (ok) {
        result.outcome = IsolationOutcome::done;
        return result;
    }
    result.payload.clear();
    if (error.empty()) error = subject + ": " + library + " failed";
    while (!error.empty() && (error.back() == '\n' || error.back() == '\r')) error.pop_back();
    for (char &c : error)  // one line, whatever the library's text held
        if ((unsigned char)c < 0x20) c = ' ';
    result.outcome = IsolationOutcome::refused;
    result.error = error;
    return result;
}

std::vector<uint8_t> pack_parts(const std::vector<std::vector<uint8_t>> &parts) {
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t> &part : parts) {
        uint8_t head[8];
        put_length(head, part.size());
        out.insert(out.end(), head, head + 8);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

bool unpack_parts(const std::vector<uint8_t> &payload, std::vector<std::vector<uint8_t>> &parts) {
    parts.clear();
    size_t at = 0;
    while (at < payload.size()) {
        if (payload.size() - at < 8) return false;
        uint64_t length = get_length(&payload[at]);
        at += 8;
        if (length > payload.size() - at) return false;
        parts.emplace_back(payload.begin() + (std::ptrdiff_t)at, payload.begin() + (std::ptrdiff_t)(at + length));
        at += (size_t)length;
    }
    return true;
}

}  // namespace assets

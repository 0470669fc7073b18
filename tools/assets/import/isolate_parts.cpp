// shellwave-assets: the isolated child's result frame and payload parts,
// the same on every platform.
#include "tools/assets/import/isolate.h"

#include <exception>

namespace assets {

// Shifting puts the lowest byte first whatever the machine's own byte order: 258 (0x102) is
// written as 02 01 and six zero bytes. The caller provides room for 8 bytes.
void put_length(uint8_t *out, uint64_t length) {
    for (int k = 0; k < 8; ++k) out[k] = (uint8_t)(length >> (8 * k));
}

uint64_t get_length(const uint8_t *in) {
    uint64_t length = 0;
    // The cast widens the byte before the shift; as a plain int it could not be shifted by up to
    // 56 bits.
    for (int k = 0; k < 8; ++k) length |= (uint64_t)in[k] << (8 * k);
    return length;
}

std::string size_text(uint64_t bytes) {
    const uint64_t gib = 1ull << 30, mib = 1ull << 20;
    // Only exact multiples are named in GiB, so 2048 MiB reads "2 GiB" but 1536 MiB stays "1536
    // MiB"; a remainder below one MiB is dropped.
    if (bytes % gib == 0) return std::to_string(bytes / gib) + " GiB";
    return std::to_string(bytes / mib) + " MiB";
}

std::string timeout_text(const std::string &who, const IsolationLimits &limits, bool whole_span) {
    std::string text = who + " took longer than " + std::to_string(limits.seconds) + " s";
    if (whole_span)
        text += " for each step, " + std::to_string(limits.seconds * PROGRESS_SPAN_FACTOR) + " s in all";
    return text;
}

// An empty part still leaves its 8 zero bytes, so the number and order of parts survive the trip.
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
        // The loop condition keeps at below the size, so this subtraction cannot wrap.
        if (payload.size() - at < 8) return false;
        uint64_t length = get_length(&payload[at]);
        at += 8;
        // Comparing with what is left, instead of adding to at, keeps a huge length from
        // overflowing. A 10-byte payload whose prefix says 3 has 2 bytes left and is refused;
        // parts read before that stay in parts.
        if (length > payload.size() - at) return false;
        parts.emplace_back(payload.begin() + (std::ptrdiff_t)at,
                           payload.begin() + (std::ptrdiff_t)(at + length));
        at += (size_t)length;
    }
    return true;
}

bool run_work(const std::string &subject, const std::string &library, const IsolatedWork &work,
              std::vector<uint8_t> &payload, std::string &error) {
    bool ok = false;
    try {
        // If work throws, this assignment never happens, so ok stays false and the exception
        // becomes a refusal.
        ok = work(payload, error);
    } catch (const std::exception &e) {
        error = subject + ": " + library + " failed: " + e.what();
    } catch (...) {
        error = subject + ": " + library + " failed with an unknown exception";
    }
    if (!ok && error.empty()) error = subject + ": " + library + " failed";
    while (!error.empty() && (error.back() == '\n' || error.back() == '\r')) error.pop_back();
    // The unsigned cast keeps bytes from 0x80 up, such as UTF-8 letters, from counting as negative
    // and turning into spaces.
    for (char &c : error)  // the error is one line, whatever the library's text held
        if ((unsigned char)c < 0x20) c = ' ';
    return ok;
}

IsolationResult result_of_frame(const std::string &who, const IsolationLimits &limits,
                                const std::vector<uint8_t> &received, long long code) {
    IsolationResult result;
    // The size test comes first because the subtraction and the read of the length both need 9
    // bytes. The match is exact: a length of 5 needs 14 bytes in all, and cut-off or surplus bytes
    // both count as no result.
    bool whole = received.size() >= 9 && received.size() - 9 == get_length(&received[1]);
    if (!whole || code != 0) {
        result.outcome = IsolationOutcome::no_result;
        result.error = who + " ended without a result (exit status " + std::to_string(code) + ")";
        return result;
    }
    switch (received[0]) {
        case 'K':
            result.outcome = IsolationOutcome::done;
            result.payload.assign(received.begin() + 9, received.end());
            return result;
        case 'E':
            result.outcome = IsolationOutcome::refused;
            result.error.assign(received.begin() + 9, received.end());
            return result;
        // The frame's kind alone decides here; the message is built from the parent's own limits.
        case 'M':
            result.outcome = IsolationOutcome::out_of_memory;
            result.error = who + " ran out of memory (limit " + size_text(limits.memory_bytes) + ")";
            return result;
        default:
            result.outcome = IsolationOutcome::no_result;
            result.error = who + " ended without a result";
            return result;
    }
}

}  // namespace assets

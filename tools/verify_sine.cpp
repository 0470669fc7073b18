// verify-sine: checks fsin and fcos against MPFR on every single-precision
// argument (or a chosen range of bit patterns), on all cores.
//
//   verify-sine [--function sin|cos|both] [--threads N] [--first BITS]
//               [--last BITS] [--step N] [--show N] [--hardest N]
//
// The reference for a finite |x| < 2^63 is MPFR's sine or cosine rounded to
// nearest in 24 bits with the binary32 exponent range (emin -148, emax 128)
// and mpfr_subnormalize, so subnormal results are rounded as a float is.
// Results are compared bit for bit, so the sign of a zero counts.  Finite
// |x| >= 2^63 must come back unchanged, inf and NaN must give NaN.
//
// Besides the mismatches it reports, per function, the arguments x >= 0
// whose exact values lie closest to a rounding midpoint between two floats
// (relative distance, from MPFR at 160 bits), which bounds the accuracy any
// method needs, and how many arguments (float)sin((double)x) gets wrong.  Arguments
// near a midpoint are picked for the 160-bit evaluation by the double sine
// (error below one ulp): every argument within 2^-40 relative of a midpoint
// is picked, so the reported minimum is exact whenever it is below 2^-41.
//
// Exit status 0 if everything matches, 1 on any mismatch.
#include "src/common/shellwave.h"
#include "tools/common/count_words.h"
#include "tools/common/sine_reference.h"


#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
    bool sine = true, cosine = true;
    unsigned threads = 0;
    uint64_t first = 0, last = 0xffffffffu, step = 1;
    unsigned show = 10;
    unsigned hardest = 5;
};

struct Hard {
    double distance;  // relative distance of the exact value to a midpoint
    uint32_t bits;
};

struct Tally {
    uint64_t checked = 0, mismatches = 0, naive_wrong = 0;
    std::vector<Hard> hardest;  // closest to a midpoint first
};

// Keeps the n arguments closest to a midpoint.
void note_hard(std::vector<Hard> &list, Hard h, unsigned n) {
    auto at = std::upper_bound(list.begin(), list.end(), h,
                               [](const Hard &a, const Hard &b) { return a.distance < b.distance; });
    list.insert(at, h);
    if (list.size() > n) list.pop_back();
}

std::mutex print_mutex;
unsigned shown = 0;

uint32_t bits_of(float x) {
    uint32_t b;
    std::memcpy(&b, &x, 4);
    return b;
}
float float_of(uint32_t b) {
    float x;
    std::memcpy(&x, &b, 4);
    return x;
}

// Prints one mismatch, the first `show` of them over all threads.
void report(const char *name, uint32_t b, float got, const char *want_text, float want, unsigned show) {
    std::lock_guard<std::mutex> lock(print_mutex);
    if (shown >= show) return;
    shown++;
    std::printf("MISMATCH %s(%a) [0x%08x]: got %a [0x%08x], want %s %a [0x%08x]\n", name, float_of(b), b, got,
                bits_of(got), want_text, want, bits_of(want));
}

// Checks one argument for one function; true if it matches.
bool check_one(SineReference &m, uint32_t b, bool cosine, Tally &t, const Options &o) {
    const char *name = cosine ? "fcos" : "fsin";
    float x = float_of(b);
    float got = cosine ? fcos(x) : fsin(x);
    uint32_t mag = b & 0x7fffffffu;
    t.checked++;
    bool ok;
    float want;
    const char *text = "";
    if (mag >= 0x7f800000u) {  // inf, NaN
        ok = std::isnan(got);
        want = NAN;
        text = "NaN";
    } else if (mag >= 0x5f000000u) {  // |x| >= 2^63: unchanged
        ok = bits_of(got) == b;
        want = x;
        text = "unchanged";
    } else {
        want = sine_reference(m, x, cosine);
        ok = bits_of(got) == bits_of(want);
        double dx = x;
        double naive = cosine ? std::cos(dx) : std::sin(dx);
        if ((float)naive != want) t.naive_wrong++;
        // Near a midpoint (within 2^-40 relative)?  Measure exactly.
        float f = (float)naive;
        float g = std::nextafter(f, naive > f ? INFINITY : -INFINITY);
        double mid = ((double)f + (double)g) * 0.5;
        // sin(-x) = -sin(x), cos(-x) = cos(x): the list holds x >= 0 only.
        if (b < 0x80000000u && std::fabs(naive - mid) <= std::fabs(mid) * 0x1p-40) {
            note_hard(t.hardest, {midpoint_distance(m, x, cosine, want), b}, o.hardest);
        }
    }
    if (!ok) {
        t.mismatches++;
        report(name, b, got, text, want, o.show);
    }
    return ok;
}

void worker(const Options &o, std::atomic<uint64_t> &next, Tally &ts, Tally &tc) {
    SineReference m;
    const uint64_t count = (o.last - o.first) / o.step + 1;
    const uint64_t block = 1 << 16;
    for (;;) {
        uint64_t start = next.fetch_add(block);
        if (start >= count) break;
        uint64_t end = std::min(count, start + block);
        for (uint64_t i = start; i < end; i++) {
            uint32_t b = (uint32_t)(o.first + i * o.step);
            if (o.sine) check_one(m, b, false, ts, o);
            if (o.cosine) check_one(m, b, true, tc, o);
        }
    }
}

uint64_t parse_number(const char *s) {
    char *end;
    uint64_t v = std::strtoull(s, &end, 0);
    if (*s == '\0' || *end != '\0') {
        std::fprintf(stderr, "verify-sine: not a number: %s\n", s);
        std::exit(2);
    }
    return v;
}

Options parse(int argc, char **argv) {
    Options o;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr,
                         "usage: verify-sine [--function sin|cos|both] [--threads N] "
                         "[--first BITS] [--last BITS] [--step N] [--show N] "
                         "[--hardest N]\n");
            std::exit(2);
        }
        const char *v = argv[++i];
        if (a == "--function") {
            std::string f = v;
            o.sine = f == "sin" || f == "both";
            o.cosine = f == "cos" || f == "both";
            if (!o.sine && !o.cosine) {
                std::fprintf(stderr, "verify-sine: --function must be sin, cos or both\n");
                std::exit(2);
            }
        } else if (a == "--threads") {
            o.threads = (unsigned)parse_number(v);
        } else if (a == "--first") {
            o.first = parse_number(v);
        } else if (a == "--last") {
            o.last = parse_number(v);
        } else if (a == "--step") {
            o.step = parse_number(v);
        } else if (a == "--show") {
            o.show = (unsigned)parse_number(v);
        } else if (a == "--hardest") {
            o.hardest = (unsigned)parse_number(v);
        } else {
            std::fprintf(stderr, "verify-sine: unknown option %s\n", a.c_str());
            std::exit(2);
        }
    }
    if (o.step == 0 || o.first > o.last || o.last > 0xffffffffu) {
        std::fprintf(stderr, "verify-sine: need 0 <= first <= last < 2^32 and step >= 1\n");
        std::exit(2);
    }
    if (o.threads == 0) o.threads = std::max(1u, std::thread::hardware_concurrency());
    return o;
}

void summarize(const char *name, const std::vector<Tally> &tallies, unsigned hardest, uint64_t &mismatches) {
    Tally s;
    for (const Tally &t : tallies) {
        s.checked += t.checked;
        s.mismatches += t.mismatches;
        s.naive_wrong += t.naive_wrong;
        for (const Hard &h : t.hardest) note_hard(s.hardest, h, hardest);
    }
    mismatches += s.mismatches;
    for (const Hard &h : s.hardest)
        std::printf("hard %s: %a [0x%08x], exact value 2^%.2f relative from a midpoint\n", name,
                    float_of(h.bits), h.bits, std::log2(h.distance));
    std::printf("%s: %s, %s; (float)%s((double)x) wrong on %llu", name,
                count_of(s.checked, "argument", "arguments").c_str(),
                count_of(s.mismatches, "mismatch", "mismatches").c_str(), name + 1,
                (unsigned long long)s.naive_wrong);
    if (!s.hardest.empty())
        std::printf("; closest to a midpoint: 2^%.2f relative", std::log2(s.hardest[0].distance));
    std::printf("\n");
}

}  // namespace

int main(int argc, char **argv) {
    Options o = parse(argc, argv);
    std::atomic<uint64_t> next{0};
    std::vector<Tally> ts(o.threads), tc(o.threads);
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < o.threads; i++)
        pool.emplace_back(worker, std::cref(o), std::ref(next), std::ref(ts[i]), std::ref(tc[i]));
    for (std::thread &t : pool) t.join();
    uint64_t mismatches = 0;
    if (o.sine) summarize("fsin", ts, o.hardest, mismatches);
    if (o.cosine) summarize("fcos", tc, o.hardest, mismatches);
    std::printf("verify-sine: bit patterns 0x%08llx..0x%08llx step %llu, %s: %s\n",
                (unsigned long long)o.first, (unsigned long long)o.last, (unsigned long long)o.step,
                count_of(o.threads, "thread", "threads").c_str(),
                mismatches ? "FAIL" : "PASS, all correctly rounded");
    return mismatches ? 1 : 0;
}

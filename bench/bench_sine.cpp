// bench_sine: fsin against the C library's sinf and against the double sine
// rounded to float, over the same argument arrays: small arguments such as
// the mesh ripples use (0 to 100 radians), large ones (up to 1e7) and huge
// ones (up to 1e18, where fsin reduces from the integer bits).
#include "src/common/shellwave.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

const int ARGUMENT_COUNT = 4096;

// Uniform arguments in [0, limit) from a fixed linear congruential sequence.
std::vector<float> arguments(float limit)
{
    std::vector<float> v(ARGUMENT_COUNT);
    uint32_t s = 20240601u;
    for (float &x : v) {
        s = s * 1664525u + 1013904223u;
        x = (float)((s >> 8) * (1.0 / 16777216.0) * limit);
    }
    return v;
}

const std::vector<float> &argument_set(int which)
{
    static const std::vector<float> small = arguments(100.0f);
    static const std::vector<float> large = arguments(1e7f);
    static const std::vector<float> huge = arguments(1e18f);
    return which == 0 ? small : which == 1 ? large : huge;
}

float own_sine(float x)
{
    return fsin(x);
}
float own_cosine(float x)
{
    return fcos(x);
}
float library_sinf(float x)
{
    return sinf(x);
}
float library_cosf(float x)
{
    return cosf(x);
}
float double_sine(float x)
{
    return (float)std::sin((double)x);
}

template <float (*F)(float)> void run(benchmark::State &state)
{
    const std::vector<float> &v = argument_set((int)state.range(0));
    for (auto _ : state) {
        for (float x : v)
            benchmark::DoNotOptimize(F(x));
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)v.size());
    const char *LABELS[3] = {"0..100", "0..1e7", "0..1e18"};
    state.SetLabel(LABELS[state.range(0)]);
}

}  // namespace

BENCHMARK(run<own_sine>)->Name("fsin")->DenseRange(0, 2);
BENCHMARK(run<library_sinf>)->Name("sinf")->DenseRange(0, 2);
BENCHMARK(run<double_sine>)->Name("(float)sin(double)")->DenseRange(0, 2);
BENCHMARK(run<own_cosine>)->Name("fcos")->DenseRange(0, 2);
BENCHMARK(run<library_cosf>)->Name("cosf")->DenseRange(0, 2);

BENCHMARK_MAIN();

// The part of Google Benchmark's interface that bench/bench_sine.cpp uses,
// for the 32-bit Windows cross build, whose win32 thread model lacks the
// threads the library is made of.  Each benchmark runs its loop with a
// doubling iteration count until one measurement lasts at least half a
// second, then prints the time per iteration and per item as the library
// does:
//
//   fsin/0   1234567 ns/iter   12.3 ns/item   0..100
#ifndef SHELLWAVE_BENCH_WIN32_BENCHMARK_H
#define SHELLWAVE_BENCH_WIN32_BENCHMARK_H

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace benchmark
{

// Keeps the compiler from dropping the computation of value.
template <class T> inline void DoNotOptimize(const T &value)
{
    asm volatile("" : : "m"(value) : "memory");
}

class State
{
  public:
    State(int64_t range, int64_t iterations) : range_(range), iterations_(iterations) {}

    // What the loop variable holds: nothing, and never "unused".
    struct [[gnu::unused]] Value {
    };
    struct Iterator {
        int64_t left;
        bool operator!=(const Iterator &) const
        {
            return left > 0;
        }
        void operator++()
        {
            --left;
        }
        Value operator*() const
        {
            return Value();
        }
    };
    Iterator begin()
    {
        return Iterator{iterations_};
    }
    Iterator end()
    {
        return Iterator{0};
    }

    int64_t range(int) const
    {
        return range_;
    }
    int64_t iterations() const
    {
        return iterations_;
    }
    void SetItemsProcessed(int64_t items)
    {
        items_ = items;
    }
    void SetLabel(const char *label)
    {
        label_ = label;
    }
    int64_t items() const
    {
        return items_;
    }
    const std::string &label() const
    {
        return label_;
    }

  private:
    int64_t range_;
    int64_t iterations_;
    int64_t items_ = 0;
    std::string label_;
};

namespace internal
{

struct Benchmark {
    void (*function)(State &);
    std::string name;
    std::vector<int64_t> ranges;

    Benchmark *Name(const char *n)
    {
        name = n;
        return this;
    }
    Benchmark *DenseRange(int64_t first, int64_t last)
    {
        for (int64_t r = first; r <= last; ++r)
            ranges.push_back(r);
        return this;
    }
};

inline std::vector<Benchmark *> &registry()
{
    static std::vector<Benchmark *> all;
    return all;
}

inline Benchmark *Register(void (*function)(State &))
{
    Benchmark *b = new Benchmark{function, "", {}};
    registry().push_back(b);
    return b;
}

inline int RunAll()
{
    using clock = std::chrono::steady_clock;
    for (Benchmark *b : registry()) {
        for (int64_t range : b->ranges) {
            for (int64_t iterations = 1;; iterations *= 2) {
                State state(range, iterations);
                clock::time_point start = clock::now();
                b->function(state);
                double seconds = std::chrono::duration<double>(clock::now() - start).count();
                if (seconds < 0.5 && iterations < (int64_t(1) << 40))
                    continue;
                double per_item = state.items() ? seconds * 1e9 / (double)state.items() : 0.0;
                std::printf("%-24s %14.0f ns/iter %9.2f ns/item   %s\n",
                            (b->name + "/" + std::to_string(range)).c_str(),
                            seconds * 1e9 / (double)iterations, per_item, state.label().c_str());
                std::fflush(stdout);
                break;
            }
        }
    }
    return 0;
}

}  // namespace internal
}  // namespace benchmark

#define SHELLWAVE_BENCHMARK_JOIN2(a, b) a##b
#define SHELLWAVE_BENCHMARK_JOIN(a, b) SHELLWAVE_BENCHMARK_JOIN2(a, b)
#define BENCHMARK(function)                                                                        \
    static ::benchmark::internal::Benchmark *SHELLWAVE_BENCHMARK_JOIN(benchmark_, __LINE__)        \
        [[maybe_unused]] = ::benchmark::internal::Register(function)
#define BENCHMARK_MAIN()                                                                           \
    int main()                                                                                     \
    {                                                                                              \
        return ::benchmark::internal::RunAll();                                                    \
    }

#endif

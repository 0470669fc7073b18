// Taking the hack's entries out of a programs list that holds them many
// times over: the time per entry stays flat as the list grows (one pass).
#include <benchmark/benchmark.h>

#include <string>

#include "src/frontends/launcher/xscreensaver_entry.h"
#include "src/frontends/launcher/xscreensaver_edit.h"

namespace xl = xscreensaver_list;

static void remove_copies(benchmark::State &state)
{
    const xl::Entry ours{true, "GL", "Shellwave",
                         "/usr/local/libexec/xscreensaver/shellwave-saver --root"};
    std::string file = "mode:\t\trandom\nselected:\t-1\n\nprograms:\t\\\n\t\t\t\tmaze --root\t\t\t    \\n\\\n";
    for (int k = 0; k < state.range(0); k++)
        file += xl::format_entry(ours);
    file += "\n\npointerHysteresis: 10\n";
    for (auto _ : state) {
        xl::Edit removed = xl::remove_program(file, "shellwave-saver");
        benchmark::DoNotOptimize(removed.text.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(remove_copies)->Arg(1000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// shellwave-render: renders frames of the animation headlessly (EGL on
// Mesa's surfaceless platform, no display needed) from a data folder.
//
//   shellwave-render --frames 0..599 --out frames/%05d.png
//   shellwave-render --frames 0..3599 --video shellwave.mp4 [--fps 60]
//   shellwave-render --frames 0..3000 --sheet sheet.png
//   shellwave-render --frame 1000 --export-obj frame1000.obj
//   shellwave-render --bench [--frames 0..119]
//
// Frames are rendered by --jobs worker processes (default: one per core),
// each with its own context; the bytes do not depend on the job count.
#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

#include "src/common/data_location.h"
#include "tools/common/count_words.h"
#include "tools/common/data_folder.h"
#include "src/display/headless.h"
#include "tools/common/output_file.h"
#include "tools/common/png_file.h"
#include "tools/render/render.h"

using namespace render;

namespace {

struct Options {
    std::string data, size, frames, frame, out, video, sheet, obj;
    int fps = 60, jobs = 0, sheet_columns = 4, sheet_count = 12, max_memory = 0;
    bool bench = false, size_given = false;
};

int fail(const std::string &message) {
    std::fprintf(stderr, "shellwave-render: %s\n", message.c_str());
    return 1;
}

// Checks that the output can be made, so that a folder that is missing or
// not writable is named before any rendering starts: a trial file beside
// it (where the writer makes its temporary).  A device, a FIFO or a name of
// a descriptor is opened once and held open until the end (a FIFO opened
// and closed here would give its reader an end of file before the frame).
// Nothing that was there is touched.
bool check_writable(const std::string &name, std::string &error) {
    OutputTarget target;
    if (!resolve_output(name, target, error)) return false;
    if (target.through) return hold_output(target.path, error);
    std::string trial = temporary_beside(target.path);
    int fd = open(trial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = "cannot write " + name + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    unlink(trial.c_str());
    return true;
}

// The data folder, checked, and read once into the private copy that the
// workers set up from.  A data file that is not a regular file (a FIFO, a
// device, a folder) is refused by name before anything opens it.
bool data_folder(const std::string &dir, std::string &absolute, std::string &copy, std::string &error) {
    char resolved[PATH_MAX];
    struct stat info;
    if (!realpath(dir.c_str(), resolved) || stat(resolved, &info) != 0) {
        error = "--data " + dir + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        error = "--data " + dir + ": not a folder";
        return false;
    }
    absolute = resolved;
    for (const char *name : DATA_FILE_NAMES) {
        std::string path = absolute + "/" + name;
        if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            error = path + (S_ISDIR(info.st_mode) ? ": a folder, not a data file" : ": not a regular file");
            return false;
        }
    }
    if (!check_data(absolute, error) || !snapshot_data(absolute, copy, error)) return false;
    if (check_data(copy, error)) return true;
    for (size_t at; (at = error.find(copy)) != std::string::npos;) error.replace(at, copy.size(), absolute);
    remove_snapshot();
    return false;
}

// Frames to draw: --frames A..B or --frame T[,T...]; the bench has 0..119
// when neither is given.
bool choose_clocks(const Options &o, std::vector<double> &clocks, std::string &error) {
    if (!o.frames.empty() && !o.frame.empty()) {
        error = "give either --frames or --frame, not both";
        return false;
    }
    if (!o.frames.empty()) return parse_range(o.frames, clocks, error);
    if (!o.frame.empty()) return parse_list(o.frame, clocks, error);
    if (o.bench) return parse_range("0..119", clocks, error);
    error = "say which frames: --frames A..B or --frame T (see --help)";
    return false;
}

// The memory a render may take, in MiB, unless --max-memory says: 4 GiB,
// or half the machine's memory where it has less than 8 GiB.
uint64_t default_memory_budget() {
    long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    uint64_t half = pages > 0 && page > 0 ? (uint64_t)pages * (uint64_t)page / 2 / (1 << 20) : 4096;
    return std::min<uint64_t>(4096, half);
}

// Workers: one per core (or --jobs), no more than frames, and no more than
// the memory budget holds at this frame size; fewer than that is said.
bool jobs_for(const Options &o, Plan &plan, uint64_t parent_bytes, std::string &error) {
    int wanted = o.jobs > 0 ? o.jobs : available_cores();
    if ((size_t)wanted > plan.clocks.size()) wanted = (int)plan.clocks.size();
    if (wanted < 1) wanted = 1;
    uint64_t budget = o.max_memory > 0 ? (uint64_t)o.max_memory : default_memory_budget(), each = 0;
    int fit = workers_within(budget, plan.width, plan.height, parent_bytes, wanted, each);
    if (fit < 1) {
        error = "--size " + std::to_string(plan.width) + "x" + std::to_string(plan.height) +
                ": one frame needs about " + std::to_string((each + parent_bytes) >> 20) +
                " MiB, more than the memory budget of " + std::to_string(budget) + " MiB (--max-memory)";
        return false;
    }
    if (fit < wanted)
        std::fprintf(stderr,
                     "shellwave-render: %d worker%s instead of %d: each takes about %llu MiB at %dx%d, "
                     "within the memory budget of %llu MiB (--max-memory)\n",
                     fit, fit == 1 ? "" : "s", wanted, (unsigned long long)(each >> 20), plan.width,
                     plan.height, (unsigned long long)budget);
    plan.jobs = fit;
    return true;
}

int run_pngs(const Options &o, Plan &plan) {
    std::string error, first;
    bool numbered = false;
    plan.pattern = o.out.empty() ? "shellwave-%05d.png" : o.out;
    if (!check_pattern(plan.pattern, numbered, error)) return fail(error);
    if (!numbered && plan.clocks.size() > 1)
        return fail("--out " + plan.pattern + " names one file, but " + std::to_string(plan.clocks.size()) +
                    " frames were asked for: add a number such as %05d");
    // Two clock values that give one file name would overwrite each other.
    std::map<std::string, double> names;
    for (double clock : plan.clocks) {
        if (!output_name(plan.pattern, clock, first, error)) return fail(error);
        auto at = names.emplace(first, clock);
        if (!at.second) {
            char a[32], b[32];
            std::snprintf(a, sizeof a, "%.9g", at.first->second);
            std::snprintf(b, sizeof b, "%.9g", clock);
            return fail("--out " + plan.pattern + ": frames " + a + " and " + b +
                        " would both be written to " + first);
        }
    }
    output_name(plan.pattern, plan.clocks[0], first, error);
    if (!check_writable(first, error) || !jobs_for(o, plan, 0, error)) return fail(error);
    plan.mode = Mode::png;
    auto done = [](size_t, const uint8_t *) { return true; };
    if (!run_workers(plan, done, nullptr, error)) return fail(error);
    return 0;
}

int run_video(const Options &o, Plan &plan) {
    std::string error, ffmpeg;
    if (o.fps < 1 || o.fps > 1000) return fail("--fps " + std::to_string(o.fps) + ": from 1 to 1000");
    // ffmpeg chooses the container by the extension and has no other way.
    if (extension_of(o.video).size() < 2)
        return fail("--video " + o.video +
                    ": the name needs an extension for the video's format, such as .mp4");
    if (!check_writable(o.video, error) || !jobs_for(o, plan, (uint64_t)plan.width * plan.height * 3, error))
        return fail(error);
    if (!video_open(o.video, plan.width, plan.height, o.fps, error)) return fail(error);
    plan.mode = Mode::raw;
    auto done = [&error](size_t, const uint8_t *rgb) { return video_write(rgb, error); };
    bool ok = run_workers(plan, done, nullptr, error);
    std::string close_error;
    if (!video_close(ok, close_error) && ok) return fail(close_error);
    return ok ? 0 : fail(error);
}

// A grid of small frames, evenly spread over the frames asked for, with a
// grey gap of 4 pixels between tiles.  The sheet is held whole until it is
// written, so it has a budget: 8192 x 8192 pixels (192 MiB), as large as
// the biggest picture the asset tool decodes, and far beyond the default
// sheet of 12 tiles (1300 x 556).
const uint64_t SHEET_PIXEL_BUDGET = 8192ull * 8192;

int run_sheet(const Options &o, Plan &plan) {
    std::string error;
    if (o.sheet_columns < 1 || o.sheet_count < 1)
        return fail("--sheet-columns and --sheet-count must be at least 1");
    if (!o.size_given) plan.width = 320, plan.height = 180;
    size_t n = plan.clocks.size(), count = (size_t)o.sheet_count;
    if (n > count) {
        std::vector<double> picked;
        for (size_t i = 0; i < count; ++i)
            picked.push_back(plan.clocks[count == 1 ? 0 : (i * (n - 1) + (count - 1) / 2) / (count - 1)]);
        plan.clocks = picked;
    }
    // The sheet's sides and pixels in 64-bit arithmetic, each bounded
    // before the next is formed, so no choice of columns, count and size
    // can wrap them.
    const uint64_t gap = 4;
    uint64_t frames = plan.clocks.size(), columns = std::min<uint64_t>((uint64_t)o.sheet_columns, frames);
    uint64_t rows = (frames + columns - 1) / columns;
    uint64_t wide = columns * ((uint64_t)plan.width + gap) + gap,
             high = rows * ((uint64_t)plan.height + gap) + gap;
    if (wide > SHEET_PIXEL_BUDGET || high > SHEET_PIXEL_BUDGET || wide * high > SHEET_PIXEL_BUDGET)
        return fail("--sheet " + o.sheet + ": " + std::to_string(columns) + " x " + std::to_string(rows) +
                    " tiles of " + std::to_string(plan.width) + "x" + std::to_string(plan.height) +
                    " make a sheet of " + std::to_string(wide) + " x " + std::to_string(high) +
                    " pixels; at most " + std::to_string(SHEET_PIXEL_BUDGET >> 20) +
                    " Mi pixels (8192 x 8192) are made");
    if (!check_writable(o.sheet, error)) return fail(error);
    int sheet_w = (int)wide, sheet_h = (int)high;
    uint64_t sheet_bytes = wide * high * 3, frame_bytes = (uint64_t)plan.width * plan.height * 3;
    if (!jobs_for(o, plan, sheet_bytes + frame_bytes, error)) return fail(error);
    std::vector<uint8_t> sheet((size_t)sheet_bytes, 64);
    plan.mode = Mode::raw;
    auto done = [&](size_t k, const uint8_t *rgb) {
        size_t x0 = gap + (k % columns) * (plan.width + gap), y0 = gap + (k / columns) * (plan.height + gap);
        for (int y = 0; y < plan.height; ++y)
            std::memcpy(&sheet[((size_t)(y0 + y) * sheet_w + x0) * 3], rgb + (size_t)y * plan.width * 3,
                        (size_t)plan.width * 3);
        return true;
    };
    if (!run_workers(plan, done, nullptr, error) ||
        !write_png_output(o.sheet, sheet_w, sheet_h, sheet.data(), error))
        return fail(error);
    return 0;
}

int run_bench(const Options &o, Plan &plan) {
    std::string error;
    if (!jobs_for(o, plan, 0, error)) return fail(error);
    BenchTimes times;
    plan.mode = Mode::bench;
    struct timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    auto done = [](size_t, const uint8_t *) { return true; };
    if (!run_workers(plan, done, &times, error)) return fail(error);
    clock_gettime(CLOCK_MONOTONIC, &b);
    double wall = (double)(b.tv_sec - a.tv_sec) + (double)(b.tv_nsec - a.tv_nsec) * 1e-9;
    double total = times.deform + times.submit + times.raster + times.readback;
    size_t n = plan.clocks.size();
    std::printf("%s at %dx%d in %s: %.1f frames/s (%.2f s, setup included)\n",
                count_of(n, "frame", "frames").c_str(), plan.width, plan.height,
                count_of(plan.jobs, "job", "jobs").c_str(), (double)n / wall, wall);
    std::printf("per frame and job, %.2f ms of work:\n", total / (double)n * 1e3);
    const char *names[4] = {"deformation", "GL submission", "rasteriser wait", "read-back"};
    double parts[4] = {times.deform, times.submit, times.raster, times.readback};
    for (int i = 0; i < 4; ++i)
        std::printf("  %-16s %8.3f ms  %5.1f %%\n", names[i], parts[i] / (double)n * 1e3,
                    total > 0 ? parts[i] / total * 100 : 0.0);
    return 0;
}

void add_options(CLI::App &app, Options &o) {
    app.add_option("--data", o.data,
                   "Folder with sp_txt1.raw, kar.raw and kar1.3d (default: the current folder; "
                   "an installed copy uses its default data where the current folder has none)");
    app.add_option("--size", o.size,
                   "Frame size WIDTHxHEIGHT (default 1920x1080; 320x180 tiles for --sheet)");
    app.add_option("--frames", o.frames, "Clock values A..B, inclusive, whole numbers");
    app.add_option("--frame", o.frame, "One clock value T, or a comma list T1,T2,...");
    app.add_option("--out", o.out,
                   "PNG file pattern, printf-style, e.g. frames/%05d.png (numbered by clock "
                   "value); a plain name for one frame (default shellwave-%05d.png)");
    app.add_option("--video", o.video, "Write a video (H.264) through the ffmpeg command instead of PNGs");
    app.add_option("--fps", o.fps, "Frames per second of the video (default 60)");
    app.add_option("--jobs", o.jobs, "Worker processes (default: one per core)")->check(CLI::Range(1, 256));
    app.add_option("--max-memory", o.max_memory,
                   "Memory the render may take in MiB (default 4096, or half the "
                   "machine's): fewer workers for large frames")
        ->check(CLI::Range(64, 1 << 30));
    app.add_flag("--bench", o.bench,
                 "Time the frames (default 0..119) and print frames/s and where the time goes");
    app.add_option("--export-obj", o.obj,
                   "With --frame T: write frame T's three deformed mesh copies as OBJ");
    app.add_option("--sheet", o.sheet,
                   "Write a contact sheet: a grid of small frames across the range, one PNG");
    app.add_option("--sheet-columns", o.sheet_columns, "Tiles across the contact sheet (default 4)");
    app.add_option("--sheet-count", o.sheet_count, "Tiles on the contact sheet, evenly spread (default 12)");
}

int run(const Options &o) {
    int outputs = !o.out.empty() + !o.video.empty() + !o.sheet.empty() + !o.obj.empty() + o.bench;
    if (outputs > 1) return fail("choose one of --out, --video, --sheet, --export-obj and --bench");
    Plan plan;
    std::string error;
    plan.width = 1920, plan.height = 1080;
    if (o.size_given && !parse_size(o.size, plan.width, plan.height, error)) return fail(error);
    if (!choose_clocks(o, plan.clocks, error)) return fail(error);
    if (!o.obj.empty() && (plan.clocks.size() != 1 || o.frame.empty()))
        return fail("--export-obj needs a single --frame T");
    std::string data = o.data.empty() ? default_data_folder("shellwave-render") : o.data, absolute;
    if (!data_folder(data, absolute, plan.data_dir, error)) return fail(error);
    int status;
    if (!o.obj.empty()) {
        status = export_obj(plan.data_dir, plan.clocks[0], o.obj, error) ? 0 : 1;
        for (size_t at; (at = error.find(plan.data_dir)) != std::string::npos;)
            error.replace(at, plan.data_dir.size(), absolute);
        if (status) fail(error);
    } else if (o.bench)
        status = run_bench(o, plan);
    else if (!o.video.empty())
        status = run_video(o, plan);
    else if (!o.sheet.empty())
        status = run_sheet(o, plan);
    else
        status = run_pngs(o, plan);
    remove_snapshot();
    release_outputs();
    return status;
}

}  // namespace

int main(int argc, char **argv) {
    CLI::App app{
        "shellwave-render: renders shellwave frames headlessly to PNGs, a video, a contact sheet "
        "or an OBJ export; no display needed"};
    Options o;
    add_options(app, o);
    app.set_version_flag("--version", "shellwave-render " SHELLWAVE_VERSION);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        return app.exit(e) == 0 ? 0 : 1;
    }
    o.size_given = app.count("--size") > 0;
    // A reader that goes away (`| head`) makes a write fail with a message
    // instead of ending the tool or a worker without one.
    signal(SIGPIPE, SIG_IGN);
    return run(o);
}

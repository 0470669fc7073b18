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

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "data_folder.h"
#include "display/headless.h"
#include "png_file.h"
#include "render.h"

using namespace render;

namespace {

struct Options {
    std::string data, size, frames, frame, out, video, sheet, obj;
    int fps = 60, jobs = 0, sheet_columns = 4, sheet_count = 12;
    bool bench = false, size_given = false;
};

int fail(const std::string &message) {
    std::fprintf(stderr, "shellwave-render: %s\n", message.c_str());
    return 1;
}

// Opens the file the way its writer will, so a folder that is missing or
// not writable is named before any rendering starts.
bool check_writable(const std::string &name, std::string &error) {
    bool existed = access(name.c_str(), F_OK) == 0;
    FILE *file = std::fopen(name.c_str(), "ab");
    if (!file) {
        error = "cannot write " + name + ": " + std::strerror(errno);
        return false;
    }
    std::fclose(file);
    if (!existed) unlink(name.c_str());
    return true;
}

bool data_folder(const std::string &dir, std::string &absolute, std::string &error) {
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
    return check_data(absolute, error);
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

int jobs_for(const Options &o, size_t frames) {
    int jobs = o.jobs > 0 ? o.jobs : available_cores();
    if ((size_t)jobs > frames) jobs = (int)frames;
    return jobs < 1 ? 1 : jobs;
}

int run_pngs(const Options &o, Plan &plan) {
    std::string error, first;
    bool numbered = false;
    plan.pattern = o.out.empty() ? "shellwave-%05d.png" : o.out;
    if (!check_pattern(plan.pattern, numbered, error)) return fail(error);
    if (!numbered && plan.clocks.size() > 1)
        return fail("--out " + plan.pattern + " names one file, but " +
                    std::to_string(plan.clocks.size()) + " frames were asked for: add a number such as %05d");
    for (double clock : plan.clocks)
        if (!output_name(plan.pattern, clock, first, error)) return fail(error);
    output_name(plan.pattern, plan.clocks[0], first, error);
    if (!check_writable(first, error)) return fail(error);
    plan.mode = Mode::png;
    auto done = [](size_t, const uint8_t *) { return true; };
    if (!run_workers(plan, done, nullptr, error)) return fail(error);
    return 0;
}

int run_video(const Options &o, Plan &plan) {
    std::string error, ffmpeg;
    if (o.fps < 1 || o.fps > 1000) return fail("--fps " + std::to_string(o.fps) + ": from 1 to 1000");
    if (!check_writable(o.video, error)) return fail(error);
    if (!video_open(o.video, plan.width, plan.height, o.fps, error)) return fail(error);
    plan.mode = Mode::raw;
    auto done = [&error](size_t, const uint8_t *rgb) { return video_write(rgb, error); };
    bool ok = run_workers(plan, done, nullptr, error);
    std::string close_error;
    if (!video_close(close_error) && ok) return fail(close_error);
    return ok ? 0 : fail(error);
}

// A grid of small frames, evenly spread over the frames asked for, with a
// grey gap of 4 pixels between tiles.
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
    if (!check_writable(o.sheet, error)) return fail(error);
    const int gap = 4;
    int columns = std::min<int>(o.sheet_columns, (int)plan.clocks.size());
    int rows = ((int)plan.clocks.size() + columns - 1) / columns;
    int sheet_w = columns * (plan.width + gap) + gap, sheet_h = rows * (plan.height + gap) + gap;
    std::vector<uint8_t> sheet((size_t)sheet_w * sheet_h * 3, 64);
    plan.mode = Mode::raw;
    auto done = [&](size_t k, const uint8_t *rgb) {
        int x0 = gap + (int)(k % columns) * (plan.width + gap), y0 = gap + (int)(k / columns) * (plan.height + gap);
        for (int y = 0; y < plan.height; ++y)
            std::memcpy(&sheet[((size_t)(y0 + y) * sheet_w + x0) * 3], rgb + (size_t)y * plan.width * 3,
                        (size_t)plan.width * 3);
        return true;
    };
    if (!run_workers(plan, done, nullptr, error) || !write_png_file(o.sheet, sheet_w, sheet_h, 3, sheet.data(), error))
        return fail(error);
    return 0;
}

int run_bench(Plan &plan) {
    std::string error;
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
    std::printf("%zu frames at %dx%d in %d job%s: %.1f frames/s (%.2f s, setup included)\n", n, plan.width,
                plan.height, plan.jobs, plan.jobs == 1 ? "" : "s", (double)n / wall, wall);
    std::printf("per frame and job, %.2f ms of work:\n", total / (double)n * 1e3);
    const char *names[4] = {"deformation", "GL submission", "rasteriser wait", "read-back"};
    double parts[4] = {times.deform, times.submit, times.raster, times.readback};
    for (int i = 0; i < 4; ++i)
        std::printf("  %-16s %8.3f ms  %5.1f %%\n", names[i], parts[i] / (double)n * 1e3,
                    total > 0 ? parts[i] / total * 100 : 0.0);
    return 0;
}

void add_options(CLI::App &app, Options &o) {
    app.add_option("--data", o.data, "Folder with sp_txt1.raw, kar.raw and kar1.3d (default: the current folder; "
                                     "an installed copy uses its default data where the current folder has none)");
    app.add_option("--size", o.size, "Frame size WIDTHxHEIGHT (default 1920x1080; 320x180 tiles for --sheet)");
    app.add_option("--frames", o.frames, "Clock values A..B, inclusive, whole numbers");
    app.add_option("--frame", o.frame, "One clock value T, or a comma list T1,T2,...");
    app.add_option("--out", o.out, "PNG file pattern, printf-style, e.g. frames/%05d.png (numbered by clock "
                                   "value); a plain name for one frame (default shellwave-%05d.png)");
    app.add_option("--video", o.video, "Write a video (H.264) through the ffmpeg command instead of PNGs");
    app.add_option("--fps", o.fps, "Frames per second of the video (default 60)");
    app.add_option("--jobs", o.jobs, "Worker processes (default: one per core)")->check(CLI::Range(1, 256));
    app.add_flag("--bench", o.bench, "Time the frames (default 0..119) and print frames/s and where the time goes");
    app.add_option("--export-obj", o.obj, "With --frame T: write frame T's three deformed mesh copies as OBJ");
    app.add_option("--sheet", o.sheet, "Write a contact sheet: a grid of small frames across the range, one PNG");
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
    std::string data = o.data.empty() ? default_data_folder("shellwave-render") : o.data;
    if (!o.obj.empty()) return export_obj(data, plan.clocks[0], o.obj, error) ? 0 : fail(error);
    if (!data_folder(data, plan.data_dir, error)) return fail(error);
    plan.jobs = jobs_for(o, plan.clocks.size());
    if (o.bench) return run_bench(plan);
    if (!o.video.empty()) return run_video(o, plan);
    if (!o.sheet.empty()) return run_sheet(o, plan);
    return run_pngs(o, plan);
}

}  // namespace

int main(int argc, char **argv) {
    CLI::App app{"shellwave-render: renders shellwave frames headlessly to PNGs, a video, a contact sheet "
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
    return run(o);
}

// shellwave-render: frames of the animation rendered headlessly to PNG
// files, a video, a contact sheet, a mesh export or a benchmark.
//
// The pieces: the command line (main.cpp) and its options' values
// (options.cpp), the frames' file names (frames.cpp), the worker processes
// that render (workers.cpp), the outputs the parent assembles (outputs.cpp)
// and the OBJ export (export_obj.cpp).  Every failure is a one-line
// message naming the file and the problem; main prints it and exits 1.
#ifndef SHELLWAVE_RENDER_H
#define SHELLWAVE_RENDER_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace render {

// The options' values (options.cpp).
// "1920x1080" -> 1920, 1080.  False with a message on bad syntax.
bool parse_size(const std::string &text, int &width, int &height, std::string &error);
// "A..B", whole numbers, inclusive.
bool parse_range(const std::string &text, std::vector<double> &clocks, std::string &error);
// "T" or "T1,T2,...", any finite numbers.
bool parse_list(const std::string &text, std::vector<double> &clocks, std::string &error);

// The frames' file names (frames.cpp).
// An output pattern with at most one printf-style integer conversion
// (%d, %05d, %6i, ...; %% is a plain %).  A pattern without one names a
// single file.
bool check_pattern(const std::string &pattern, bool &numbered, std::string &error);
// The file name for clock value `clock`; the pattern numbers files by the
// clock value, so a numbered pattern needs whole clock values.
bool output_name(const std::string &pattern, double clock, std::string &name, std::string &error);

// The three data files in `dir`, checked without a rendering context: the
// parent process names a missing or unreadable one before any work starts.
bool check_data(const std::string &dir, std::string &error);

// A private copy of the three data files of `dir` (only regular files are
// read, a FIFO is refused), in a temporary folder named in `copy` that
// every worker reads; removed by remove_snapshot, or if a signal ends the
// tool.
bool snapshot_data(const std::string &dir, std::string &copy, std::string &error);
void remove_snapshot();

// How many workers fit the memory budget (MiB) at the plan's frame size,
// at most `wanted`, beside `parent_bytes` that the parent holds; 0 if not
// even one does.  per_worker is the estimate used, in bytes.
int workers_within(uint64_t budget_mib, int width, int height, uint64_t parent_bytes, int wanted,
                   uint64_t &per_worker);

enum class Mode { png, raw, bench };

struct Plan {
    std::string data_dir;  // absolute
    int width = 0, height = 0;
    std::vector<double> clocks;
    Mode mode = Mode::png;
    std::string pattern;  // Mode::png
    int jobs = 1;
};

// Time spent per phase, summed over frames (seconds).
struct BenchTimes {
    double deform = 0, submit = 0, raster = 0, readback = 0;
};

// Renders every clock value of the plan in plan.jobs worker processes.
// `frame_done(k, rgb)` runs in the parent, in order of k, once frame k is
// finished; rgb holds its pixels in Mode::raw and is null otherwise.
// `bench` receives the phase sums in Mode::bench.
bool run_workers(const Plan &plan, const std::function<bool(size_t, const uint8_t *)> &frame_done,
                 BenchTimes *bench, std::string &error);

// The number of CPUs this process may run on.
int available_cores();

// Progress on stderr when it is a terminal: frames done, rate, time left.
void progress_start(size_t total);
void progress_step(size_t done);
void progress_end();

// A PNG output file: made under a temporary name beside it and renamed
// when complete (a link is followed; a device, FIFO or descriptor such as
// /dev/stdout is written into and never removed), so an interrupted render
// leaves no truncated frame.
bool write_png_output(const std::string &name, int width, int height, const uint8_t *rgb, std::string &error);

// An output that is not a regular file (a device, a FIFO, /dev/stdout),
// opened once when it is checked and held open until release_outputs: a
// FIFO's reader then sees one end of file, after the whole output, however
// many times it is opened on the way.
bool hold_output(const std::string &path, std::string &error);
void release_outputs();

// The extension of the last name of path, with its dot ("" if none; "."
// for a name that ends in one).
std::string extension_of(const std::string &path);

// Video through the ffmpeg command: raw RGB frames on its standard input,
// into a temporary file beside the video that replaces it only when every
// frame was written (complete) and ffmpeg succeeded.
bool find_program(const std::string &name, std::string &path);
bool video_open(const std::string &file, int width, int height, int fps, std::string &error);
bool video_write(const uint8_t *rgb, std::string &error);
bool video_close(bool complete, std::string &error);

// The three deformed copies of frame `clock` as an OBJ file.
bool export_obj(const std::string &data_dir, double clock, const std::string &file, std::string &error);

}  // namespace render

#endif

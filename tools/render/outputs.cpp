// What the parent process does with finished frames: the progress bar, and
// the video, made by piping raw RGB frames into the ffmpeg command.
#include "tools/render/render.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/common/output_descriptor.h"
#include "tools/common/output_file.h"
#include "tools/common/png_file.h"
#include "tools/common/progress.h"

namespace render {

namespace {

size_t progress_total = 0;
double progress_began = 0;

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

pid_t video_pid = -1;
int video_fd = -1;
size_t video_frame_bytes = 0;
std::string video_file;       // the name given
std::string video_target;     // where it goes: links followed
std::string video_temporary;  // what ffmpeg writes, renamed to the target; empty for a device or FIFO

// Descriptors of outputs that are not regular files, opened when they were
// checked and kept open until the render ends.
std::vector<int> held_outputs;

// A path as ffmpeg's output argument that it can take for nothing but a
// file: never an option ("-y.mp4"), never a protocol ("a:b.mp4").
std::string as_file_argument(const std::string &path) {
    return path.compare(0, 1, "/") == 0 || path.compare(0, 2, "./") == 0 ? path : "./" + path;
}

// The end of an output written under a remembered temporary name: renamed
// onto target when it was written whole (ok), else removed, so that a failed
// write leaves what was there.  False with "cannot write NAME: reason" if
// the rename fails.
bool finish_temporary(const std::string &temporary, const std::string &target, const std::string &name, bool ok,
                      std::string &error) {
    if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = "cannot write " + name + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) unlink(temporary.c_str());
    forget_temporary(temporary);
    return ok;
}

}  // namespace

std::string extension_of(const std::string &path) {
    size_t slash = path.rfind('/'), dot = path.rfind('.');
    size_t name = slash == std::string::npos ? 0 : slash + 1;
    return dot == std::string::npos || dot <= name ? "" : path.substr(dot);
}

void progress_start(size_t total) {
    if (total > 1) progress::open_line("");
    progress_total = total;
    progress_began = seconds();
}

void progress_step(size_t done) {
    if (!progress::line_shown()) return;
    double t = seconds();
    double rate = t > progress_began ? (double)done / (t - progress_began) : 0;
    int left = rate > 0 ? (int)((double)(progress_total - done) / rate + 0.5) : 0;
    const int width = 30;
    int filled = (int)((double)done / (double)progress_total * width);
    std::string bar(filled, '#');
    bar.resize(width, '.');
    char text[160];
    std::snprintf(text, sizeof text, "[%s] %zu/%zu frames  %.1f frames/s  %d:%02d left", bar.c_str(), done,
                  progress_total, rate, left / 60, left % 60);
    progress::show(text, done == progress_total);
}

void progress_end() { progress::keep_line(); }

bool write_png_output(const std::string &name, int width, int height, const uint8_t *rgb,
                      std::string &error) {
    OutputTarget target;
    if (!resolve_output(name, target, error)) return false;
    if (target.through) {
        int fd = open_through(target.path, error);
        FILE *file = fd < 0 ? nullptr : fdopen(fd, "wb");
        if (!file) {
            if (fd >= 0) error = "cannot write " + name + ": " + std::strerror(errno), close(fd);
            return false;
        }
        return write_png_stream(file, name, width, height, 3, rgb, error);
    }
    std::string temporary = temporary_beside(target.path);
    remember_temporary(temporary);
    bool ok = write_png_file(temporary, width, height, 3, rgb, error);
    if (!ok)
        for (size_t at; (at = error.find(temporary)) != std::string::npos;)
            error.replace(at, temporary.size(), name);
    return finish_temporary(temporary, target.path, name, ok, error);
}

bool hold_output(const std::string &path, std::string &error) {
    int fd = open_through(path, error);
    if (fd < 0) return false;
    held_outputs.push_back(fd);
    return true;
}

void release_outputs() {
    for (int fd : held_outputs) close(fd);
    held_outputs.clear();
}

bool find_program(const std::string &name, std::string &path) {
    const char *search = getenv("PATH");
    std::string dirs = search ? search : "/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            path = candidate;
            return true;
        }
        if (colon == std::string::npos) return false;
        start = colon + 1;
    }
}

// ffmpeg reads rgb24 frames on its standard input and writes H.264 in the
// container the file name asks for (MP4 for .mp4).  yuv420p needs even
// sides, so an odd side gets one black row or column of padding.
//
// A regular file (or a new name) is written under a temporary name beside
// it that keeps its extension, for ffmpeg to choose the container by, and
// renamed into place only when ffmpeg succeeded: a failed or interrupted
// run leaves what was there.  A device or FIFO is written into as it is.
bool video_open(const std::string &file, int width, int height, int fps, std::string &error) {
    std::string ffmpeg;
    if (!find_program("ffmpeg", ffmpeg)) {
        error =
            "--video " + file + ": the ffmpeg command is not installed (on Debian: apt-get install ffmpeg)";
        return false;
    }
    OutputTarget target;
    if (!resolve_output(file, target, error)) return false;
    std::string temporary = target.through ? "" : temporary_beside(target.path) + extension_of(target.path);
    // ffmpeg's picture writers take a % in a name for a frame number and
    // would write files of their own beside the temporary.
    for (size_t at = temporary.rfind('/') + 1; at < temporary.size(); ++at)
        if (temporary[at] == '%') temporary[at] = '_';
    if (!temporary.empty()) {
        // Made here, before ffmpeg runs, so that the name is this run's and
        // a signal's clean-up always finds it.
        remember_temporary(temporary);
        int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            error = "cannot write " + file + ": " + std::strerror(errno);
            forget_temporary(temporary);
            return false;
        }
        close(fd);
    }
    std::string output = as_file_argument(temporary.empty() ? target.path : temporary);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        if (!temporary.empty()) unlink(temporary.c_str()), forget_temporary(temporary);
        return false;
    }
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::string rate = std::to_string(fps);
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // ffmpeg ends with the tool, so that nothing writes the temporary
        // after a signal's clean-up removed it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        signal(SIGPIPE, SIG_DFL);
        dup2(ends[0], STDIN_FILENO);
        const char *argv[] = {ffmpeg.c_str(), "-nostdin",   "-hide_banner",
                              "-loglevel",    "error",      "-y",
                              "-f",           "rawvideo",   "-pix_fmt",
                              "rgb24",        "-s",         size.c_str(),
                              "-framerate",   rate.c_str(), "-i",
                              "pipe:0",       "-vf",        "pad=ceil(iw/2)*2:ceil(ih/2)*2",
                              "-c:v",         "libx264",    "-pix_fmt",
                              "yuv420p",      "-movflags",  "+faststart",
                              output.c_str(), nullptr};
        // -nostdin keeps ffmpeg from reading keys; the frames still come on
        // standard input as the "pipe:0" input.
        execv(ffmpeg.c_str(), const_cast<char **>(argv));
        _exit(127);
    }
    close(ends[0]);
    if (pid < 0) {
        close(ends[1]);
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        if (!temporary.empty()) unlink(temporary.c_str()), forget_temporary(temporary);
        return false;
    }
    video_pid = pid;
    video_fd = ends[1];
    video_frame_bytes = (size_t)width * height * 3;
    video_file = file;
    video_target = target.path;
    video_temporary = temporary;
    return true;
}

bool video_write(const uint8_t *rgb, std::string &error) {
    size_t left = video_frame_bytes;
    while (left > 0) {
        ssize_t n = write(video_fd, rgb, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "--video " + video_file + ": ffmpeg stopped taking frames (see its message above)";
            return false;
        }
        rgb += n;
        left -= (size_t)n;
    }
    return true;
}

bool video_close(bool complete, std::string &error) {
    if (video_pid < 0) return true;
    close(video_fd);
    // A run whose frames failed keeps nothing: ffmpeg would finish a
    // shortened video from the frames it had.
    if (!complete) kill(video_pid, SIGKILL);
    int status = 0;
    waitpid(video_pid, &status, 0);
    video_pid = -1;
    bool ok = complete && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (complete && !ok)
        error = "--video " + video_file + ": ffmpeg failed (status " +
                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ", see its message above)";
    if (!video_temporary.empty()) {
        ok = finish_temporary(video_temporary, video_target, video_file, ok, error);
        video_temporary.clear();
    }
    return ok;
}

}  // namespace render

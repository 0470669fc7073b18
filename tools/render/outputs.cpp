// What the parent process does with finished frames: the progress bar, and
// the video, made by piping raw RGB frames into the ffmpeg command.
#include "tools/render/render.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
std::string video_file;

}  // namespace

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
    if (target.through) return write_png_file(target.path, width, height, 3, rgb, error);
    std::string temporary = temporary_beside(target.path);
    remember_temporary(temporary);
    bool ok = write_png_file(temporary, width, height, 3, rgb, error);
    if (ok && std::rename(temporary.c_str(), target.path.c_str()) != 0) {
        error = "cannot write " + name + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        unlink(temporary.c_str());
        for (size_t at; (at = error.find(temporary)) != std::string::npos;)
            error.replace(at, temporary.size(), name);
    }
    forget_temporary(temporary);
    return ok;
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
bool video_open(const std::string &file, int width, int height, int fps, std::string &error) {
    std::string ffmpeg;
    if (!find_program("ffmpeg", ffmpeg)) {
        error =
            "--video " + file + ": the ffmpeg command is not installed (on Debian: apt-get install ffmpeg)";
        return false;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::string rate = std::to_string(fps);
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(ends[0], STDIN_FILENO);
        const char *argv[] = {ffmpeg.c_str(), "-nostdin",   "-hide_banner",
                              "-loglevel",    "error",      "-y",
                              "-f",           "rawvideo",   "-pix_fmt",
                              "rgb24",        "-s",         size.c_str(),
                              "-framerate",   rate.c_str(), "-i",
                              "pipe:0",       "-vf",        "pad=ceil(iw/2)*2:ceil(ih/2)*2",
                              "-c:v",         "libx264",    "-pix_fmt",
                              "yuv420p",      "-movflags",  "+faststart",
                              file.c_str(),   nullptr};
        // -nostdin keeps ffmpeg from reading keys; the frames still come on
        // standard input as the "pipe:0" input.
        execv(ffmpeg.c_str(), const_cast<char **>(argv));
        _exit(127);
    }
    close(ends[0]);
    if (pid < 0) {
        close(ends[1]);
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        return false;
    }
    signal(SIGPIPE, SIG_IGN);
    video_pid = pid;
    video_fd = ends[1];
    video_frame_bytes = (size_t)width * height * 3;
    video_file = file;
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

bool video_close(std::string &error) {
    if (video_pid < 0) return true;
    close(video_fd);
    int status = 0;
    waitpid(video_pid, &status, 0);
    video_pid = -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    error = "--video " + video_file + ": ffmpeg failed (status " +
            std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ", see its message above)";
    return false;
}

}  // namespace render

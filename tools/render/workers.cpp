// The worker processes that render.  The system's state is global, so each
// worker is a process of its own with its own headless context; worker w
// of N renders frames w, w + N, w + 2N, ... and tells the parent about each
// over a pipe, in order, so the parent can take the frames in order by
// visiting the workers in turn.  llvmpipe's rasteriser threads are shared
// out evenly: each worker gets cores / N of them.
//
// Messages from a worker: 'D' a frame is done (its PNG is written, or it was
// timed); 'F' and the frame's RGB bytes; 'B' and four doubles, the bench
// phase sums; 'E', a 32-bit length and a one-line error.
#include "tools/render/render.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/assets/load_checks.h"
#include "src/common/data_location.h"
#include "src/common/shellwave.h"
#include "src/display/headless.h"
#include "tools/common/fd_io.h"
#include "tools/common/output_file.h"
#include "tools/common/png_file.h"

namespace render {

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

[[noreturn]] void worker_fail(int fd, const std::string &message) {
    uint32_t size = (uint32_t)message.size();
    char type = 'E';
    if (!write_all(fd, &type, 1) || !write_all(fd, &size, 4) || !write_all(fd, message.data(), size))
        std::fprintf(stderr, "shellwave-render: %s\n", message.c_str());
    _exit(1);
}

// The context and the scene, set up from the data folder; the outputs'
// names stay relative to the folder the tool was started in.
void worker_setup(const Plan &plan, int fd) {
    if (!getenv("LP_NUM_THREADS")) {
        int share = available_cores() / plan.jobs;
        setenv("LP_NUM_THREADS", std::to_string(share < 1 ? 1 : share).c_str(), 1);
    }
    if (!headless_open(plan.width, plan.height))
        worker_fail(fd, std::string("no headless OpenGL context: ") + headless_failure);
    int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (here < 0 || chdir(plan.data_dir.c_str()) != 0)
        worker_fail(fd, "cannot enter " + plan.data_dir + ": " + std::strerror(errno));
    glClearColor(0, 0, 0, 1);
    setup_scene();
    if (fchdir(here) != 0)
        worker_fail(fd, std::string("cannot return to the start folder: ") + std::strerror(errno));
    close(here);
}

// One frame timed in its phases: the three deformations on their own,
// render_frame's submission less those, the wait for the rasteriser, and
// the read-back.
void bench_frame(double clock, uint8_t *rgb, BenchTimes &times) {
    frame_clock = (float)clock;
    double t0 = now();
    for (int copy = 1; copy <= 3; ++copy) deform_mesh(copy_deform_amount(copy));
    double t1 = now();
    render_frame();
    double t2 = now();
    glFinish();
    double t3 = now();
    headless_read_rgb(rgb);
    double t4 = now();
    times.deform += t1 - t0;
    times.submit += (t2 - t1) - (t1 - t0);
    times.raster += t3 - t2;
    times.readback += t4 - t3;
}

[[noreturn]] void worker_main(const Plan &plan, int w, int fd) {
    // A worker ends with the tool, and removes only its own temporary file.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    forget_all_temporaries();
    worker_setup(plan, fd);
    std::vector<uint8_t> rgb((size_t)plan.width * plan.height * 3);
    BenchTimes times;
    for (size_t k = (size_t)w; k < plan.clocks.size(); k += (size_t)plan.jobs) {
        char type = 'D';
        if (plan.mode == Mode::bench) {
            bench_frame(plan.clocks[k], rgb.data(), times);
        } else {
            frame_clock = (float)plan.clocks[k];
            render_frame();
            headless_read_rgb(rgb.data());
        }
        if (plan.mode == Mode::png) {
            std::string name, error;
            if (!output_name(plan.pattern, plan.clocks[k], name, error) ||
                !write_png_output(name, plan.width, plan.height, rgb.data(), error))
                worker_fail(fd, error);
        }
        if (plan.mode == Mode::raw) type = 'F';
        if (!write_all(fd, &type, 1) || (type == 'F' && !write_all(fd, rgb.data(), rgb.size()))) _exit(1);
    }
    if (plan.mode == Mode::bench) {
        char type = 'B';
        double sums[4] = {times.deform, times.submit, times.raster, times.readback};
        if (!write_all(fd, &type, 1) || !write_all(fd, sums, sizeof sums)) _exit(1);
    }
    _exit(0);
}

struct Worker {
    pid_t pid = -1;
    int fd = -1;
};

void stop_workers(std::vector<Worker> &workers, bool kill_them) {
    for (Worker &worker : workers) {
        if (worker.fd >= 0) close(worker.fd);
        if (worker.pid > 0 && kill_them) kill(worker.pid, SIGTERM);
    }
    for (Worker &worker : workers)
        if (worker.pid > 0) waitpid(worker.pid, nullptr, 0);
    workers.clear();
}

bool start_workers(const Plan &plan, std::vector<Worker> &workers, std::string &error) {
    std::fflush(stdout);
    std::fflush(stderr);
    for (int w = 0; w < plan.jobs; ++w) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            error = std::string("cannot make a pipe: ") + std::strerror(errno);
            return false;
        }
        pid_t pid = fork();
        if (pid == 0) {
            // Only its own pipe end stays open: other workers' pipes and the
            // video pipe must see their ends when their owners close them.
            if (ends[1] > 3) close_range(3, (unsigned)ends[1] - 1, 0);
            close_range((unsigned)ends[1] + 1, ~0U, 0);
            worker_main(plan, w, ends[1]);
        }
        close(ends[1]);
        if (pid < 0) {
            close(ends[0]);
            error = std::string("cannot start a worker process: ") + std::strerror(errno);
            return false;
        }
        workers.push_back(Worker{pid, ends[0]});
    }
    return true;
}

// The next message of a worker; false with the reason if it is an error or
// the worker ended.
bool receive(Worker &worker, char expected, uint8_t *data, size_t size, std::string &error) {
    char type = 0;
    if (!read_all(worker.fd, &type, 1)) {
        int status = 0;
        waitpid(worker.pid, &status, 0);
        worker.pid = -1;
        error = "a worker process ended early (status " +
                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
        return false;
    }
    if (type == 'E') {
        uint32_t length = 0;
        std::string message;
        if (read_all(worker.fd, &length, 4) && length < 65536) {
            message.resize(length);
            read_all(worker.fd, message.data(), length);
        }
        error = message.empty() ? "a worker process failed" : message;
        return false;
    }
    if (type != expected || (size > 0 && !read_all(worker.fd, data, size))) {
        error = "a worker process sent a broken message";
        return false;
    }
    return true;
}

}  // namespace

// A worker's memory, measured with /usr/bin/time -v: about 86 MiB at 64 x 64
// and 11 bytes a pixel more (the rasteriser's colour and depth buffers, the
// read-back and the PNG rows): 268 MB at 4096 x 4096, 815 MB at 8192 x
// 8192.  The estimate rounds both up.
int workers_within(uint64_t budget_mib, int width, int height, uint64_t parent_bytes, int wanted,
                   uint64_t &per_worker) {
    per_worker = (96ull << 20) + 12ull * (uint64_t)width * (uint64_t)height;
    uint64_t budget = budget_mib << 20;
    if (parent_bytes + per_worker > budget) return 0;
    uint64_t fit = (budget - parent_bytes) / per_worker;
    return (int)std::min<uint64_t>(fit, (uint64_t)wanted);
}

int available_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? (int)n : 1;
}

bool check_data(const std::string &dir, std::string &error) {
    bool ok = try_load_raw_file((dir + "/" SHELL_IMAGE_FILE).c_str(), sphere_pixels, TEXTURE_BYTES) &&
              try_load_raw_file((dir + "/" MESH_IMAGE_FILE).c_str(), mesh_pixels, TEXTURE_BYTES) &&
              try_load_mesh_file((dir + "/" MESH_FILE).c_str());
    if (!ok) error = load_failure;
    return ok;
}

bool run_workers(const Plan &plan, const std::function<bool(size_t, const uint8_t *)> &frame_done,
                 BenchTimes *bench, std::string &error) {
    std::vector<Worker> workers;
    if (!start_workers(plan, workers, error)) {
        stop_workers(workers, true);
        return false;
    }
    std::vector<uint8_t> rgb(plan.mode == Mode::raw ? (size_t)plan.width * plan.height * 3 : 0);
    char expected = plan.mode == Mode::raw ? 'F' : 'D';
    progress_start(plan.clocks.size());
    for (size_t k = 0; k < plan.clocks.size(); ++k) {
        Worker &worker = workers[k % workers.size()];
        if (!receive(worker, expected, rgb.data(), rgb.size(), error) ||
            !frame_done(k, plan.mode == Mode::raw ? rgb.data() : nullptr)) {
            progress_end();
            stop_workers(workers, true);
            return false;
        }
        progress_step(k + 1);
    }
    progress_end();
    for (size_t w = 0; bench && w < workers.size(); ++w) {
        double sums[4];
        if (!receive(workers[w], 'B', reinterpret_cast<uint8_t *>(sums), sizeof sums, error)) {
            stop_workers(workers, true);
            return false;
        }
        bench->deform += sums[0];
        bench->submit += sums[1];
        bench->raster += sums[2];
        bench->readback += sums[3];
    }
    stop_workers(workers, false);
    return true;
}

}  // namespace render

#include "tools/common/progress.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace progress {

namespace {

const int STAGES = 8;
const double REDRAW_SECONDS = 0.1, TICK_SECONDS = 0.25, SUMMARY_SECONDS = 0.1;

// What a child's stages leave for the parent, and the stage now running.
struct Shared {
    struct Stage {
        char name[24];
        double seconds;
    } stages[STAGES];
    int stage_count;
    bool running;
    char name[24];
    char detail[200];
    double began;
    int steps;  // 0 none, 1 done of total, 2 percent
    size_t done, total;
    double percent;
};

int terminal = -1;  // a copy of stderr while the line is shown
Shared *shared = nullptr;
std::string line_label;
double opened = 0, drawn = -1;
pid_t ticker_of = 0;  // the process whose ticker thread runs
std::mutex drawing;   // the ticker and the work draw in turn

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int width() {
    struct winsize size;
    if (ioctl(terminal, TIOCGWINSZ, &size) == 0 && size.ws_col > 1) return size.ws_col;
    return 80;
}

size_t columns_of(const std::string &text) {
    size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;  // not inside a UTF-8 character
    return n;
}

// The first `most` columns of text, cut at a character boundary of UTF-8.
std::string first_columns(const std::string &text, size_t most) {
    size_t columns = 0, at = 0;
    for (; at < text.size(); ++at) {
        if (((unsigned char)text[at] & 0xC0) == 0x80) continue;
        if (columns == most) break;
        ++columns;
    }
    return text.substr(0, at);
}

// The label and the text, fitted before the last column (so the cursor
// never wraps to a new line): a long label (a long file name) gives way
// first, down to a few columns and "...", so the text stays in sight.
std::string fitted(const std::string &label, const std::string &text) {
    size_t most = (size_t)width() - 1;
    if (label.empty()) return first_columns(text, most);
    size_t text_columns = columns_of(text) + 2, label_columns = columns_of(label);
    const size_t shortest = 12;
    if (label_columns + text_columns > most && label_columns > shortest) {
        size_t room = most > text_columns + shortest ? most - text_columns : shortest;
        return first_columns(first_columns(label, room - 3) + "...: " + text, most);
    }
    return first_columns(label + ": " + text, most);
}

void put(const std::string &bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        ssize_t n = write(terminal, bytes.data() + at, bytes.size() - at);
        if (n <= 0) return;
        at += (size_t)n;
    }
}

void draw(const std::string &text) {
    put("\r" + fitted(line_label, text) + "\033[K");
    drawn = now();
}

void copy_into(char *out, size_t size, const std::string &text) {
    std::snprintf(out, size, "%s", text.c_str());
}

void draw_stage() {
    if (!shared || !shared->running) return;
    std::string text = shared->name;
    if (shared->detail[0]) text += std::string(" ") + shared->detail;
    char step[64] = "";
    if (shared->steps == 1)
        std::snprintf(step, sizeof step, " %zu/%zu", std::min(shared->done, shared->total), shared->total);
    else if (shared->steps == 2)
        std::snprintf(step, sizeof step, " %d %%", (int)shared->percent);
    char spent[32];
    std::snprintf(spent, sizeof spent, "  %.1f s", now() - shared->began);
    draw(text + step + spent);
}

// Redraws the running stage a few times a second, for as long as the
// process lives.
void tick() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::duration<double>(TICK_SECONDS));
        std::lock_guard<std::mutex> hold(drawing);
        if (terminal >= 0 && now() - drawn >= TICK_SECONDS * 0.9) draw_stage();
    }
}

void close_line() {
    if (terminal >= 0) close(terminal);
    terminal = -1;
    if (shared) munmap(shared, sizeof(Shared));
    shared = nullptr;
}

}  // namespace

bool open_line(const std::string &label) {
    close_line();
    if (!isatty(STDERR_FILENO)) return false;
    void *memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return false;
    terminal = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (terminal < 0) {
        munmap(memory, sizeof(Shared));
        return false;
    }
    shared = static_cast<Shared *>(memory);
    std::memset(shared, 0, sizeof(Shared));
    line_label = label;
    opened = now();
    drawn = -1;
    return true;
}

bool line_shown() { return terminal >= 0; }

double seconds_open() { return terminal >= 0 ? now() - opened : 0.0; }

void show(const std::string &text, bool force) {
    std::lock_guard<std::mutex> hold(drawing);
    if (terminal < 0 || (!force && now() - drawn < REDRAW_SECONDS)) return;
    draw(text);
}

void begin_stage(const char *name, const std::string &detail) {
    std::lock_guard<std::mutex> hold(drawing);
    if (terminal < 0) return;
    shared->running = true;
    copy_into(shared->name, sizeof shared->name, name);
    copy_into(shared->detail, sizeof shared->detail, detail);
    shared->began = now();
    shared->steps = 0;
    shared->done = shared->total = 0;
    draw_stage();
    if (ticker_of != getpid()) {
        ticker_of = getpid();
        std::thread(tick).detach();
    }
}

void stage_step(size_t done, size_t total) {
    std::lock_guard<std::mutex> hold(drawing);
    if (terminal < 0 || !shared->running) return;
    shared->steps = 1;
    shared->done = done;
    shared->total = total;
    if (now() - drawn >= REDRAW_SECONDS || done == total) draw_stage();
}

void stage_advance() {
    size_t done = 0, total = 0;
    {
        std::lock_guard<std::mutex> hold(drawing);
        if (terminal < 0 || !shared->running || shared->steps != 1) return;
        done = shared->done + 1;
        total = shared->total;
    }
    stage_step(done, total);
}

void stage_percent(double percent) {
    std::lock_guard<std::mutex> hold(drawing);
    if (terminal < 0 || !shared->running) return;
    shared->steps = 2;
    shared->percent = std::clamp(percent, 0.0, 100.0);
    if (now() - drawn >= REDRAW_SECONDS) draw_stage();
}

void end_stage() {
    std::lock_guard<std::mutex> hold(drawing);
    if (terminal < 0 || !shared->running) return;
    shared->running = false;
    double seconds = now() - shared->began;
    for (int i = 0; i < shared->stage_count; ++i)
        if (std::strcmp(shared->stages[i].name, shared->name) == 0) {
            shared->stages[i].seconds += seconds;
            return;
        }
    if (shared->stage_count == STAGES) return;
    Shared::Stage &stage = shared->stages[shared->stage_count++];
    copy_into(stage.name, sizeof stage.name, shared->name);
    stage.seconds = seconds;
}

std::string stage_times() {
    std::lock_guard<std::mutex> hold(drawing);
    std::string text;
    if (terminal < 0) return text;
    for (int i = 0; i < shared->stage_count; ++i) {
        if (shared->stages[i].seconds < SUMMARY_SECONDS) continue;
        char part[64];
        std::snprintf(part, sizeof part, "%s%s %.1f s", text.empty() ? "" : ", ", shared->stages[i].name,
                      shared->stages[i].seconds);
        text += part;
    }
    return text;
}

void keep_line() {
    std::lock_guard<std::mutex> hold(drawing);
    if (terminal < 0) return;
    if (drawn >= 0) put("\n");
    close_line();
}

void clear_line() {
    std::lock_guard<std::mutex> hold(drawing);
    if (terminal >= 0) put("\r\033[K");
    if (shared) shared->running = false;
}

void end_with(const std::string &summary) {
    std::lock_guard<std::mutex> hold(drawing);
    if (terminal < 0) return;
    put("\r\033[K" + (summary.empty() ? std::string() : summary + "\n"));
    close_line();
}

}  // namespace progress

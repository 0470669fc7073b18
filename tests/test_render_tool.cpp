// shellwave-render as a program: PNG sequences that do not depend on the
// number of jobs, the OBJ export against the deformation computed here,
// video through ffmpeg when it is installed, and the one-line errors.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "src/assets/load_checks.h"
#include "src/common/shellwave.h"
#include "tests/data_fixtures.h"
#include "tests/file_support.h"

namespace
{

using tool_tests::ToolRun;

// shellwave-render on the data folder given (this build's default data
// unless another is named), in folder when one is given.
ToolRun run_tool(const std::string &arguments, const std::string &data = DEFAULT_DATA_DIR,
                 const std::string &folder = "")
{
    return tool_tests::run_program(RENDER_TOOL,
                                   "--data " + tool_tests::quoted(data) + " " + arguments, folder);
}

struct image {
    unsigned width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool read_png(const std::string &path, image &out)
{
    png_image png;
    memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    bool rgb8 = png.format == PNG_FORMAT_RGB;
    png.format = PNG_FORMAT_RGB;
    out.width = png.width;
    out.height = png.height;
    out.rgb.resize(PNG_IMAGE_SIZE(png));
    bool ok = png_image_finish_read(&png, nullptr, out.rgb.data(), 0, nullptr) != 0;
    return ok && rgb8;
}

// Three frames of the default scene at 160x120: valid RGB PNGs, far from
// black, different from one another, and the same bytes whether one
// process renders them or three do (each with a third of the rasteriser
// threads).
TEST(RenderTool, PngSequenceIsTheSameForOneJobAndThree)
{
    std::string one = test_dir() + "one", three = test_dir() + "three";
    std::string frames = " --frame 0,100,1000 --size 160x120 ";
    ToolRun a = run_tool(frames + "--jobs 1 --out '" + one + "-%05d.png'");
    ToolRun b = run_tool(frames + "--jobs 3 --out '" + three + "-%05d.png'");
    ASSERT_EQ(a.status, 0) << a.output;
    ASSERT_EQ(b.status, 0) << b.output;
    std::vector<unsigned char> previous;
    for (const char *number : {"00000", "00100", "01000"}) {
        std::string name = std::string("-") + number + ".png";
        bytes file = read_file(one + name);
        EXPECT_FALSE(file.empty()) << one + name;
        EXPECT_TRUE(file == read_file(three + name)) << name << " differs between --jobs 1 and 3";
        image frame;
        ASSERT_TRUE(read_png(one + name, frame)) << name << " is not an 8-bit RGB PNG";
        EXPECT_EQ(frame.width, 160u);
        EXPECT_EQ(frame.height, 120u);
        double sum = 0;
        for (unsigned char c : frame.rgb)
            sum += c;
        EXPECT_GT(sum / (double)frame.rgb.size(), 10.0) << name << " is nearly black";
        EXPECT_FALSE(frame.rgb == previous) << name << " repeats the frame before it";
        previous = frame.rgb;
    }
}

// Reads the OBJ back with strtof and compares every number, bit for bit,
// with deform_mesh run here on the same data with the same clock and the
// frame's amounts (copy_deform_amount), which are AMOUNTS.
void check_obj(float clock, const float (&amounts)[3])
{
    char name[64];
    snprintf(name, sizeof name, "frame%g.obj", clock);
    std::string path = test_dir() + name;
    ToolRun r = run_tool("--frame " + std::to_string((int)clock) + " --export-obj '" + path + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    clear_mesh_store();
    ASSERT_TRUE(try_load_mesh_file((std::string(DEFAULT_DATA_DIR) + "/kar1.3d").c_str()))
        << load_failure;
    ASSERT_GT(vertex_count, 0);
    frame_clock = clock;
    for (int copy = 1; copy <= 3; copy++)
        ASSERT_EQ(copy_deform_amount(copy), amounts[copy - 1]) << "copy " << copy;
    FILE *file = fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    char line[512];
    int copy = 0, v = 0, vt = 0, f = 0, mismatches = 0;
    while (fgets(line, sizeof line, file)) {
        char *p = line + 2;
        if (strncmp(line, "o ", 2) == 0) {
            ASSERT_EQ(v, copy * vertex_count);
            ASSERT_EQ(f, copy * triangle_count);
            ++copy;
            EXPECT_EQ(std::string(p), "copy" + std::to_string(copy) + "\n");
            deform_mesh(copy_deform_amount(copy));
        } else if (strncmp(line, "v ", 2) == 0) {
            float *expected = deformed_positions[v++ % vertex_count];
            for (int c = 0; c < 3; c++) {
                float read = strtof(p, &p);
                mismatches += memcmp(&expected[c], &read, 4) != 0;
            }
        } else if (strncmp(line, "vt ", 3) == 0) {
            float *expected = mesh_texcoords[vt++ % vertex_count];
            p = line + 3;
            for (int c = 0; c < 2; c++) {
                float read = strtof(p, &p);
                mismatches += memcmp(&expected[c], &read, 4) != 0;
            }
        } else if (strncmp(line, "f ", 2) == 0) {
            unsigned short *record = mesh_triangles[f++ % triangle_count];
            int base = (copy - 1) * vertex_count + 1, a[6];
            ASSERT_EQ(sscanf(p, "%d/%d %d/%d %d/%d", &a[0], &a[1], &a[2], &a[3], &a[4], &a[5]), 6);
            for (int c = 0; c < 3; c++)
                mismatches += a[2 * c] != record[c] + base || a[2 * c + 1] != record[c] + base;
        }
    }
    fclose(file);
    EXPECT_EQ(copy, 3);
    EXPECT_EQ(v, 3 * vertex_count);
    EXPECT_EQ(vt, 3 * vertex_count);
    EXPECT_EQ(f, 3 * triangle_count);
    EXPECT_EQ(mismatches, 0) << "clock " << clock;
}

TEST(RenderTool, ObjExportIsTheDeformationToTheBit)
{
    // Copy 1 by 3, copies 2 and 3 by the clock over 110 and over 180,
    // rounded to single precision.
    check_obj(0, {3.0f, 0.0f, 0.0f});
    check_obj(1000, {3.0f, 9.09090900421142578125f, 5.5555553436279296875f});
}

TEST(RenderTool, VideoThroughFfmpeg)
{
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    std::string path = test_dir() + "clip.mp4";
    ToolRun r = run_tool("--frames 0..9 --size 160x120 --fps 30 --video '" + path + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    bytes file = read_file(path);
    ASSERT_GT(file.size(), 1000u);
    EXPECT_EQ(std::string(file.begin() + 4, file.begin() + 8), "ftyp") << "not an MP4 file";
}

// Each failure is one line that names the file or the option and the
// problem, with status 1, before anything is written.
TEST(RenderTool, ErrorsNameTheProblem)
{
    struct {
        std::string arguments, message;
    } cases[] = {
        {"--frames 10..5", "--frames 10..5: the end comes before the start"},
        {"--frames 0-5", "--frames 0-5: expected A..B"},
        {"--frame 0 --out /nonexistent-folder/x.png", "cannot write /nonexistent-folder/x.png"},
        {"--frames 0..2 --out single.png", "names one file"},
        {"--frame 1 --export-obj /nonexistent-folder/x.obj",
         "cannot write /nonexistent-folder/x.obj"},
        {"--frame 0 --size 0x10", "--size 0x10"},
        // Past the clock's end with any number of digits: one message, and
        // no list of a billion clock values made first.
        {"--frames 0..99999999 --sheet s.png", "--frames 0..99999999: the clock stops at 16777216"},
        {"--frames 0..1000000000 --sheet s.png",
         "--frames 0..1000000000: the clock stops at 16777216"},
        {"--frames 16777217..99999999999999999999999 --out f%d.png", "the clock stops at 16777216"},
    };
    for (auto c : cases) {
        ToolRun r = run_tool(c.arguments);
        EXPECT_EQ(r.status, 1) << c.arguments;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.arguments << ": " << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
    // A data folder without the mesh: the loader's own line, with the path.
    std::string dir = test_dir() + "partial";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "' && cp '" + DEFAULT_DATA_DIR + "/kar.raw' '" +
                           DEFAULT_DATA_DIR + "/sp_txt1.raw' '" + dir + "/'")
                              .c_str()),
              0);
    ToolRun r = run_tool("--frame 0 --out '" + dir + "/x.png'", dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output,
              "shellwave-render: cannot open " + dir + "/kar1.3d: No such file or directory\n");
}

// Hostile sizes: a contact sheet whose size would wrap a 32-bit int or
// take gigabytes, and frames too large for the memory budget, are refused
// in one line before anything is rendered; many workers at a small size
// are cut down to what the budget holds, and say so.
TEST(RenderTool, SheetAndMemoryBudgets)
{
    struct {
        std::string arguments, message;
    } refused[] = {
        // 262081 columns of 16384-wide tiles (and their gaps) wrapped a
        // 32-bit width to 16136 pixels, and the tiles were written past it.
        {"--frames 0..262081 --sheet-columns 262081 --sheet-count 262081 --size 16384x1 --sheet "
         "s.png",
         "262081 x 1 tiles of 16384x1 make a sheet of 4294983432 x 9 pixels; at most 64 Mi pixels"},
        {"--frames 0..99 --sheet-columns 10 --sheet-count 100 --size 4000x4000 --sheet s.png",
         "make a sheet of 40044 x 40044 pixels"},
        {"--frame 0 --size 8192x8192 --max-memory 512 --out big.png",
         "one frame needs about 864 MiB, more than the memory budget of 512 MiB (--max-memory)"},
    };
    for (auto c : refused) {
        ToolRun r = run_tool(c.arguments);
        EXPECT_EQ(r.status, 1) << c.arguments << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.arguments << ": " << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
    EXPECT_TRUE(read_file("s.png").empty() && read_file("big.png").empty())
        << "a refused output was written";

    std::string dir = test_dir() + "many";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    ToolRun r = run_tool("--frames 0..7 --size 64x64 --jobs 64 --max-memory 500 --out '" + dir +
                         "/%d.png'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(
        r.output.find("5 workers instead of 8: each takes about 96 MiB at 64x64, within the memory "
                      "budget of 500 MiB"),
        std::string::npos)
        << r.output;
    image frame;
    EXPECT_TRUE(read_png(dir + "/7.png", frame)) << r.output;
}

// Outputs that are not plain files: a device stays a device (libpng used
// to delete /dev/full after the failed write), a symbolic link stays a
// link with the frame in the file it names, and clock values beyond 32
// bits number their own files.
TEST(RenderTool, OutputsThatAreNotPlainFiles)
{
    // Device nodes of our own (full and null, as /dev has them), so that a
    // fault costs only these.
    std::string devices = test_dir() + "devices";
    ASSERT_EQ(std::system(("mkdir -p '" + devices + "'").c_str()), 0);
    if (mknod((devices + "/full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0 ||
        mknod((devices + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make device nodes here (not root)";
    struct stat info;
    ToolRun full = run_tool("--frame 0 --size 32x32 --out '" + devices + "/full'");
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.output.find("cannot write " + devices + "/full"), std::string::npos)
        << full.output;
    ASSERT_EQ(stat((devices + "/full").c_str(), &info), 0) << "the device was removed";
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_EQ(run_tool("--frame 0 --size 32x32 --out '" + devices + "/null'").status, 0);
    ASSERT_EQ(stat((devices + "/null").c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device was replaced by a file";

    std::string dir = test_dir() + "outputs";
    ASSERT_EQ(
        std::system(("mkdir -p '" + dir + "/real' && ln -sfn real/frame.png '" + dir + "/link.png'")
                        .c_str()),
        0);
    ToolRun linked = run_tool("--frame 0 --size 32x32 --out '" + dir + "/link.png'");
    ASSERT_EQ(linked.status, 0) << linked.output;
    ASSERT_EQ(lstat((dir + "/link.png").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced";
    image frame;
    EXPECT_TRUE(read_png(dir + "/real/frame.png", frame));

    ToolRun big = run_tool("--frame 3e9,4e9 --size 16x16 --out '" + dir + "/f%d.png'");
    ASSERT_EQ(big.status, 0) << big.output;
    EXPECT_TRUE(read_png(dir + "/f3000000000.png", frame) &&
                read_png(dir + "/f4000000000.png", frame));
    ToolRun same = run_tool("--frame 5,5.0 --size 16x16 --out '" + dir + "/g%d.png'");
    EXPECT_EQ(same.status, 1);
    EXPECT_NE(same.output.find("frames 5 and 5 would both be written to " + dir + "/g5.png"),
              std::string::npos)
        << same.output;
}

// The files of a folder (names only), as a sorted list.
std::vector<std::string> names_in(const std::string &dir)
{
    std::vector<std::string> names;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return names;
    while (dirent *e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, ".."))
            names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

pid_t start_render(const std::string &arguments, const std::string &data, const std::string &tmp)
{
    pid_t pid = fork();
    if (pid == 0) {
        setenv("TMPDIR", tmp.c_str(), 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        std::string command =
            std::string("exec '") + RENDER_TOOL + "' --data '" + data + "' " + arguments;
        execl("/bin/sh", "sh", "-c", command.c_str(), (char *)nullptr);
        _exit(127);
    }
    return pid;
}

// Ctrl-C while a frame is being written leaves neither a truncated frame
// under its name nor a temporary file, nor the copy of the data.
TEST(RenderTool, InterruptedRenderLeavesNoPartialFile)
{
    std::string dir = test_dir() + "interrupted", tmp = test_dir() + "interrupted-tmp";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "' '" + tmp + "'").c_str()), 0);
    pid_t pid = start_render("--frame 0 --size 8192x8192 --jobs 1 --out '" + dir + "/big.png'",
                             DEFAULT_DATA_DIR, tmp);
    ASSERT_GT(pid, 0);
    // As soon as anything appears in the folder, the frame is being written.
    // Drawing 8192 x 8192 first takes seconds, many more under the
    // sanitizers on a loaded machine: the wait is bounded generously.
    for (int i = 0; i < 30000 && names_in(dir).empty(); ++i)
        usleep(2000);
    ASSERT_FALSE(names_in(dir).empty()) << "the frame was never written";
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    usleep(100000);  // the worker ends with its parent
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        image frame;
        EXPECT_TRUE(read_png(dir + "/big.png", frame))
            << "finished before the signal, but not whole";
    } else {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
        EXPECT_TRUE(names_in(dir).empty()) << "left " << names_in(dir)[0];
    }
    EXPECT_TRUE(names_in(tmp).empty()) << "left the data copy " << names_in(tmp)[0];
}

// A data folder rewritten while a render runs: every frame of the run
// comes from one data set (the workers set up from one copy read by the
// parent), never some from one and some from the other.
TEST(RenderTool, DataRewrittenDuringARenderIsNotMixed)
{
    std::string data = test_dir() + "racing", out = test_dir() + "racing-out",
                tmp = test_dir() + "racing-tmp";
    ASSERT_EQ(std::system(("mkdir -p '" + data + "' '" + out + "' '" + tmp + "' && cp '" +
                           DEFAULT_DATA_DIR + "'/* '" + data + "/'")
                              .c_str()),
              0);
    // The other data set: the shells' image all bright, the mesh unchanged.
    write_file("racing/bright.raw", uniform_image(255, 255, 255, 255));
    ASSERT_EQ(std::system(("cp '" + data + "/sp_txt1.raw' '" + data + "/dark.raw'").c_str()), 0);
    const int frames = 24;
    pid_t pid =
        start_render("--frames 0..23 --size 24x24 --jobs 6 --out '" + out + "/%d.png'", data, tmp);
    // Swap the shell image back and forth (each swap a whole file, by rename)
    // until the render ends.
    int status = 0, swaps = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        const char *from = swaps++ % 2 ? "/dark.raw" : "/bright.raw";
        std::system(("cp '" + data + from + "' '" + data + "/next' && mv '" + data + "/next' '" +
                     data + "/sp_txt1.raw'")
                        .c_str());
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Which data set each frame shows: render both sets alone to compare.
    std::string dark = test_dir() + "racing-dark", bright = test_dir() + "racing-bright";
    ASSERT_EQ(std::system(("mkdir -p '" + dark + "' '" + bright + "' && cp '" + DEFAULT_DATA_DIR +
                           "'/* '" + dark + "/' && cp '" + DEFAULT_DATA_DIR + "'/* '" + bright +
                           "/' && cp '" + data + "/bright.raw' '" + bright + "/sp_txt1.raw'")
                              .c_str()),
              0);
    ASSERT_EQ(run_tool("--frames 0..23 --size 24x24 --out '" + dark + "/%d.png'", dark).status, 0);
    ASSERT_EQ(run_tool("--frames 0..23 --size 24x24 --out '" + bright + "/%d.png'", bright).status,
              0);
    int from_dark = 0, from_bright = 0;
    for (int k = 0; k < frames; ++k) {
        std::string name = "/" + std::to_string(k) + ".png";
        bytes frame = read_file(out + name);
        bool is_dark = frame == read_file(dark + name),
             is_bright = frame == read_file(bright + name);
        EXPECT_TRUE(is_dark || is_bright) << "frame " << k << " is from neither data set";
        from_dark += is_dark;
        from_bright += is_bright;
    }
    EXPECT_TRUE(from_dark == frames || from_bright == frames)
        << from_dark << " frames from one data set, " << from_bright << " from the other (" << swaps
        << " swaps)";
}

// Starts the tool in folder (or here) with its standard output on out_fd
// (or /dev/null) and its standard error on /dev/null.
pid_t spawn_tool(const std::string &arguments, int out_fd, const std::string &folder = "")
{
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(out_fd >= 0 ? out_fd : null, 1);
        dup2(null, 2);
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(127);
        std::string command = std::string("exec '") + RENDER_TOOL + "' --data '" +
                              DEFAULT_DATA_DIR + "' " + arguments;
        execl("/bin/sh", "sh", "-c", command.c_str(), (char *)nullptr);
        _exit(127);
    }
    return pid;
}

// The wait status of pid, waiting at most `seconds`; a process still
// running then is killed and -1 returned.
int wait_at_most(pid_t pid, int seconds)
{
    int status = 0;
    for (int i = 0; i < seconds * 100; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// What a reader gets from fd up to its end, for at most 60 s.
bytes read_to_end(int fd)
{
    bytes got;
    for (int waited = 0; waited < 60000;) {
        struct pollfd p = {fd, POLLIN, 0};
        int ready = poll(&p, 1, 100);
        if (ready == 0) {
            waited += 100;
            continue;
        }
        unsigned char buffer[65536];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            break;
        got.insert(got.end(), buffer, buffer + n);
    }
    return got;
}

// An output the tool writes into rather than replaces: its standard output
// as a pipe or a socket (/dev/stdout), or a FIFO with a reader waiting.
// The reader gets the very bytes the tool writes to a file, and sees the
// end only after them (a check that opened and closed the FIFO first gave
// it an end of file with nothing, and then blocked the tool); a FIFO that
// nobody reads is refused at once.
TEST(RenderTool, PipesSocketsAndFifosGetTheWholeOutput)
{
    std::string fifo = test_dir() + "reader.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    struct {
        std::string kind, arguments;  // OUT stands for the output
    } cases[] = {
        {"pipe", "--frame 1 --size 16x12 --out OUT"},
        {"socket", "--frame 1 --size 16x12 --out OUT"},
        {"fifo", "--frame 1 --size 16x12 --out OUT"},
        {"pipe", "--frames 0..3 --sheet-count 2 --size 16x12 --sheet OUT"},
        {"fifo", "--frames 0..3 --sheet-count 2 --size 16x12 --sheet OUT"},
    };
    int n = 0;
    for (auto c : cases) {
        SCOPED_TRACE(c.kind + ": " + c.arguments);
        auto with = [&](const std::string &out) {
            std::string a = c.arguments;
            return a.replace(a.find("OUT"), 3, out);
        };
        std::string expected_file = test_dir() + "expected" + std::to_string(n++) + ".png";
        ToolRun made = run_tool(with(expected_file));
        ASSERT_EQ(made.status, 0) << made.output;
        bytes expected = read_file(expected_file);
        ASSERT_GT(expected.size(), 8u);

        int ends[2] = {-1, -1};
        pid_t pid;
        if (c.kind == "fifo") {
            ends[0] = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(ends[0], 0);
            pid = spawn_tool(with("'" + fifo + "'"), -1);
        } else {
            ASSERT_EQ(c.kind == "pipe" ? pipe(ends) : socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
            pid = spawn_tool(with("/dev/stdout"), ends[1]);
            close(ends[1]);
        }
        ASSERT_GT(pid, 0);
        bytes got = read_to_end(ends[0]);
        close(ends[0]);
        int status = wait_at_most(pid, 60);
        EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "status " << status << (status < 0 ? " (hung)" : "");
        EXPECT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected) << "the reader got other bytes than the file";
    }

    ToolRun unread = run_tool("--frame 1 --size 16x12 --out '" + fifo + "'");
    EXPECT_EQ(unread.status, 1);
    EXPECT_NE(unread.output.find(fifo + ": cannot open for writing: nothing reads it"),
              std::string::npos)
        << unread.output;
    struct stat info;
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
}

// A video is made under a temporary name and replaces its file only when
// ffmpeg succeeded: a run that fails keeps what was there and leaves no
// temporary.  Its name is a file to ffmpeg, never one of its options, so
// "-version" fails honestly (no extension to choose a format by) and
// "-y.mp4" is made.
TEST(RenderTool, AVideoReplacesItsFileOnlyWhenMade)
{
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    enum Outcome { kept, video, nothing };
    struct {
        std::string name, before;
        int status;
        Outcome outcome;
        std::string says;
    } cases[] = {
        // ffmpeg's picture writer takes one frame per file, so four fail.
        {"precious.png", "precious", 1, kept, "--video precious.png: ffmpeg failed"},
        {"old.mp4", "an old video", 0, video, ""},
        {"-version", "", 1, nothing, "--video -version: the name needs an extension"},
        {"-y.mp4", "", 0, video, ""},
        // A % is no frame number: four frames for one picture fail.
        {"f%d.png", "", 1, nothing, "--video f%d.png: ffmpeg failed"},
    };
    int n = 0;
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = test_dir() + "video" + std::to_string(n++);
        ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
        std::string path = folder + "/" + c.name;
        if (!c.before.empty())
            write_file(path.substr(test_dir().size()), bytes(c.before.begin(), c.before.end()));
        ToolRun r = run_tool("--frames 0..3 --size 16x12 --video '" + c.name + "'",
                             DEFAULT_DATA_DIR, folder);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        std::vector<std::string> expected;
        if (c.outcome != nothing)
            expected.push_back(c.name);
        EXPECT_EQ(names_in(folder), expected) << r.output;
        bytes file = read_file(path);
        if (c.outcome == kept) {
            EXPECT_EQ(std::string(file.begin(), file.end()), c.before);
        } else if (c.outcome == video) {
            EXPECT_TRUE(file.size() > 8 &&
                        std::string(file.begin() + 4, file.begin() + 8) == "ftyp")
                << "not an MP4 file";
        }
    }
}

// SIGINT, SIGTERM or SIGHUP while a video is being written leaves the old
// video as it was and no temporary: ffmpeg ends with the tool.
TEST(RenderTool, ASignalDuringAVideoKeepsTheOldOne)
{
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    const std::string old = "the old video";
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        std::string name = "signal" + std::to_string(sig), folder = test_dir() + name;
        ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
        write_file(name + "/old.mp4", bytes(old.begin(), old.end()));
        pid_t pid = spawn_tool("--frames 0..100000 --size 320x240 --video old.mp4", -1, folder);
        ASSERT_GT(pid, 0);
        // Until ffmpeg has written some of the video, wherever it writes.
        auto written = [&]() {
            for (const std::string &f : names_in(folder)) {
                struct stat info;
                if (stat((folder + "/" + f).c_str(), &info) == 0 &&
                    (f == "old.mp4" ? (size_t)info.st_size != old.size() : info.st_size > 0))
                    return true;
            }
            return false;
        };
        for (int i = 0; i < 3000 && !written(); ++i)
            usleep(10000);
        ASSERT_TRUE(written()) << "no video was being written";
        kill(pid, sig);
        int status = wait_at_most(pid, 30);
        EXPECT_TRUE(status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        // ffmpeg, killed with the tool, writes no more.
        for (int i = 0; i < 200 && names_in(folder).size() != 1; ++i)
            usleep(10000);
        EXPECT_EQ(names_in(folder), std::vector<std::string>{"old.mp4"});
        bytes now = read_file(folder + "/old.mp4");
        EXPECT_EQ(std::string(now.begin(), now.end()), old) << "the old video was replaced";
    }
}

}  // namespace

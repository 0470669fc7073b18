// shellwave-render as a program: PNG sequences that do not depend on the
// number of jobs, the OBJ export against the deformation computed here,
// video through ffmpeg when it is installed, and the one-line errors.
#include <gtest/gtest.h>

#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assets/load_checks.h"
#include "common/shellwave.h"
#include "test_files.h"

namespace {

struct run_result {
    int status;
    std::string output;  // stdout and stderr together
};

run_result run_tool(const std::string &arguments, const std::string &data = DEFAULT_DATA_DIR)
{
    std::string command = std::string("'") + RENDER_TOOL + "' --data '" + data + "' " +
                          arguments + " 2>&1 </dev/null";
    run_result result{-1, ""};
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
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
    run_result a = run_tool(frames + "--jobs 1 --out '" + one + "-%05d.png'");
    run_result b = run_tool(frames + "--jobs 3 --out '" + three + "-%05d.png'");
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
// with deform_mesh run here on the same data with the same clock.
void check_obj(float clock)
{
    char name[64];
    snprintf(name, sizeof name, "frame%g.obj", clock);
    std::string path = test_dir() + name;
    run_result r = run_tool("--frame " + std::to_string((int)clock) + " --export-obj '" + path + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    clear_mesh_store();
    ASSERT_TRUE(try_load_mesh_file((std::string(DEFAULT_DATA_DIR) + "/kar1.3d").c_str())) << load_failure;
    ASSERT_GT(vertex_count, 0);
    FILE *file = fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    frame_clock = clock;
    double t = frame_clock;
    const float amounts[3] = {3.0f, (float)(t / 110.0), (float)(t / 180.0)};
    char line[512];
    int copy = 0, v = 0, vt = 0, f = 0, mismatches = 0;
    while (fgets(line, sizeof line, file)) {
        char *p = line + 2;
        if (strncmp(line, "o ", 2) == 0) {
            ASSERT_EQ(v, copy * vertex_count);
            ASSERT_EQ(f, copy * triangle_count);
            ++copy;
            EXPECT_EQ(std::string(p), "copy" + std::to_string(copy) + "\n");
            deform_mesh(amounts[copy - 1]);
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
    check_obj(0);
    check_obj(1000);
}

TEST(RenderTool, VideoThroughFfmpeg)
{
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    std::string path = test_dir() + "clip.mp4";
    run_result r = run_tool("--frames 0..9 --size 160x120 --fps 30 --video '" + path + "'");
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
        {"--frame 1 --export-obj /nonexistent-folder/x.obj", "cannot write /nonexistent-folder/x.obj"},
        {"--frame 0 --size 0x10", "--size 0x10"},
    };
    for (auto c : cases) {
        run_result r = run_tool(c.arguments);
        EXPECT_EQ(r.status, 1) << c.arguments;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.arguments << ": " << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
    // A data folder without the mesh: the loader's own line, with the path.
    std::string dir = test_dir() + "partial";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "' && cp '" + DEFAULT_DATA_DIR + "/kar.raw' '" +
                           DEFAULT_DATA_DIR + "/sp_txt1.raw' '" + dir + "/'").c_str()), 0);
    run_result r = run_tool("--frame 0 --out '" + dir + "/x.png'", dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "shellwave-render: cannot open " + dir + "/kar1.3d: No such file or directory\n");
}

}  // namespace

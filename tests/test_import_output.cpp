// What the tools show and write around an import: the status line on a
// terminal (and nothing of it elsewhere), the render's bar likewise, the
// default images taken from the default data, the --keep-units report on
// how a model sits in the view, and count words that agree with their
// numbers.
#include "tools/assets/assets.h"
#include "tools/common/png_file.h"
#include "tests/file_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace
{

using tool_tests::quoted;
using tool_tests::run_tool;
using tool_tests::ToolRun;
using tool_tests::write_bytes;
using tool_tests::write_text;

fs::path scratch()
{
    return tool_tests::scratch_folder("shellwave-import-output-test");
}

// ---- Runs with stderr on a terminal, or on a pipe of its own ------------

struct ProgramRun {
    int status = -1;
    std::string out, err;  // err: what reached the terminal, or the stderr pipe
};

// Runs program with args, stdout on a pipe and stderr on a pseudo-terminal
// of the given width (or on a second pipe when columns is 0).
ProgramRun run_program(const std::string &program, const std::vector<std::string> &args,
                       int columns)
{
    ProgramRun run;
    int out_pipe[2], err_fds[2];
    if (pipe(out_pipe) != 0)
        return run;
    if (columns > 0) {
        struct winsize size = {};
        size.ws_row = 24;
        size.ws_col = (unsigned short)columns;
        if (openpty(&err_fds[0], &err_fds[1], nullptr, nullptr, &size) != 0)
            return run;
    } else if (pipe(err_fds) != 0) {
        return run;
    }
    pid_t child = fork();
    if (child == 0) {
        setsid();
        int none = open("/dev/null", O_RDONLY);
        dup2(none, 0);
        dup2(out_pipe[1], 1);
        dup2(err_fds[1], 2);
        for (int fd : {out_pipe[0], out_pipe[1], err_fds[0], err_fds[1], none})
            close(fd);
        std::vector<char *> argv{const_cast<char *>(program.c_str())};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out_pipe[1]);
    close(err_fds[1]);
    // Both until their ends close (a terminal's master then reads EIO).
    struct pollfd ends[2] = {{out_pipe[0], POLLIN, 0}, {err_fds[0], POLLIN, 0}};
    std::string *into[2] = {&run.out, &run.err};
    int open_ends = 2;
    while (open_ends > 0) {
        if (poll(ends, 2, 60000) <= 0)
            break;
        for (int k = 0; k < 2; ++k) {
            if (ends[k].fd < 0 || !(ends[k].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char chunk[4096];
            ssize_t n = read(ends[k].fd, chunk, sizeof chunk);
            if (n > 0) {
                into[k]->append(chunk, (size_t)n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            close(ends[k].fd);
            ends[k].fd = -1;
            --open_ends;
        }
    }
    for (const pollfd &p : ends)
        if (p.fd >= 0)
            close(p.fd);
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

ProgramRun assets_tool(const std::vector<std::string> &args, int columns)
{
    return run_program(SHELLWAVE_ASSETS_TOOL, args, columns);
}

// The lines a terminal shows after these bytes: a carriage return goes
// back to the line's start, ESC [ K wipes the rest of the line, other
// escape sequences change nothing here.
std::vector<std::string> screen(const std::string &bytes)
{
    std::vector<std::string> lines{""};
    size_t column = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        std::string &line = lines.back();
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else if (c == '\033' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            size_t end = i + 2;
            while (end < bytes.size() && !std::isalpha((unsigned char)bytes[end]))
                ++end;
            if (end < bytes.size() && bytes[end] == 'K')
                line.resize(std::min(line.size(), column));
            i = end;
        } else {
            if (column < line.size())
                line[column] = c;
            else
                line.push_back(c);
            ++column;
        }
    }
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

// Each text drawn on the status line: the pieces between carriage returns,
// without the wipe.
std::vector<std::string> drawn(const std::string &bytes)
{
    std::vector<std::string> texts;
    std::stringstream in(bytes);
    for (std::string piece; std::getline(in, piece, '\r');) {
        size_t wipe = piece.find("\033[K");
        if (wipe != std::string::npos)
            piece.erase(wipe);
        if (!piece.empty() && piece != "\n")
            texts.push_back(piece);
    }
    return texts;
}

size_t columns_of(const std::string &text)
{
    size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

std::string joined(const std::vector<std::string> &lines)
{
    std::string all;
    for (const std::string &l : lines)
        all += "[" + l + "]\n";
    return all;
}

// ---- Fixtures -----------------------------------------------------------

// An n x n grid of quads (2 n^2 triangles), textured with one picture.
void write_textured_grid(const fs::path &obj, int n)
{
    std::ostringstream text;
    text << "mtllib grid.mtl\nusemtl skin\n";
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            text << "v " << x << " " << y << " " << 0.05 * std::sin(x * 0.4) * std::cos(y * 0.3)
                 << "\n"
                 << "vt " << (double)x / n << " " << (double)y / n << "\n";
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            int a = y * (n + 1) + x + 1, b = a + 1, c = a + n + 2, d = a + n + 1;
            text << "f " << a << "/" << a << " " << b << "/" << b << " " << c << "/" << c << " "
                 << d << "/" << d << "\n";
        }
    write_text(obj, text.str());
    write_text(obj.parent_path() / "grid.mtl", "newmtl skin\nKd 1 1 1\nmap_Kd skin.png\n");
    std::vector<uint8_t> rgba(32 * 32 * 4, 200);
    std::string error;
    ASSERT_TRUE(
        write_png_file((obj.parent_path() / "skin.png").string(), 32, 32, 4, rgba.data(), error))
        << error;
}

// A tetrahedron of the given half size around centre, without materials.
std::string tetrahedron(double half, double centre = 0.0)
{
    std::ostringstream text;
    text.precision(9);
    const int corners[4][3] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
    for (const auto &c : corners)
        text << "v " << centre + half * c[0] << " " << centre + half * c[1] << " "
             << centre + half * c[2] << "\n";
    text << "f 1 2 3\nf 1 3 4\nf 1 4 2\nf 2 4 3\n";
    return text.str();
}

// ---- The status line ----------------------------------------------------

const char *const STAGES[] = {"reading", "textures 1/1", "gathering 7200 triangles",
                              "simplifying 7200 triangles to fit 5000"};

TEST(ImportProgress, OnATerminalTheStagesShowAndEndAsOneSummaryLine)
{
    // A long name, so that the line must be cut to the terminal's width.
    fs::path model = scratch() / "progress" / (std::string(90, 'm') + "-grid.obj");
    write_textured_grid(model, 60);
    const int width = 70;
    struct Case {
        std::vector<std::string> args;
        std::string summary;
    } cases[] = {
        {{"import", model.string(), (scratch() / "progress" / "data").string()},
         "shellwave-assets: imported "},
        {{"mesh", model.string(), (scratch() / "progress" / "only.3d").string()},
         "shellwave-assets: made "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0]);
        ProgramRun run = assets_tool(c.args, width);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        std::vector<std::string> texts = drawn(run.err);
        for (const char *stage : STAGES) {
            if (c.args[0] == "mesh" && std::string(stage).rfind("textures", 0) == 0)
                continue;  // no image made
            bool seen = false;
            for (const std::string &t : texts)
                seen |= t.find(stage) != std::string::npos;
            EXPECT_TRUE(seen) << "'" << stage << "' never drawn in:\n" << joined(texts);
        }
        // Every drawing of the status line fits before the last column;
        // the summary that replaces it is a whole line.
        for (size_t i = 0; i + 1 < texts.size(); ++i)
            EXPECT_LT(columns_of(texts[i]), (size_t)width) << texts[i];
        std::vector<std::string> shown = screen(run.err);
        ASSERT_EQ(shown.size(), 1u) << joined(shown);
        EXPECT_EQ(shown[0].rfind(c.summary, 0), 0u) << shown[0];
        EXPECT_TRUE(std::regex_search(shown[0], std::regex(" in [0-9]+\\.[0-9] s"))) << shown[0];
        // The report on stdout is plain text.
        EXPECT_NE(run.out.find("7200 triangles"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find_first_of("\r\033"), std::string::npos) << run.out;
    }
}

TEST(ImportProgress, WithoutATerminalStderrStaysEmptyAndTheReportIsTheSame)
{
    fs::path model = scratch() / "quiet" / "grid.obj", data = scratch() / "quiet" / "data";
    write_textured_grid(model, 60);
    ProgramRun on_terminal = assets_tool({"import", model.string(), data.string()}, 80);
    ASSERT_EQ(on_terminal.status, 0) << on_terminal.err;
    fs::remove_all(data);
    ProgramRun piped = assets_tool({"import", model.string(), data.string()}, 0);
    ASSERT_EQ(piped.status, 0) << piped.out;
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.out, on_terminal.out);
}

TEST(ImportProgress, AFailureOnATerminalLeavesOnlyItsMessage)
{
    fs::path dir = scratch() / "failing";
    write_text(dir / "lines.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2\nl 2 3\n");
    write_text(dir / "garbage.glb", std::string("glTF\x02\0\0\0", 8) + std::string(40, '\x7f'));
    for (const char *name : {"lines.obj", "garbage.glb"}) {
        SCOPED_TRACE(name);
        ProgramRun run =
            assets_tool({"import", (dir / name).string(), (dir / "data").string()}, 80);
        EXPECT_EQ(run.status, 1);
        std::vector<std::string> shown = screen(run.err);
        ASSERT_EQ(shown.size(), 1u) << joined(shown);
        EXPECT_EQ(shown[0].rfind("shellwave-assets: " + (dir / name).string() + ": ", 0), 0u)
            << shown[0];
        EXPECT_EQ(shown[0].find("imported"), std::string::npos) << shown[0];
    }
}

TEST(RenderProgress, TheBarShowsOnATerminalOnly)
{
    std::vector<std::string> args{
        "--data", DEFAULT_DATA_DIR, "--frames", "0..5",
        "--size", "32x24",          "--out",    (scratch() / "bar-%02d.png").string()};
    ProgramRun on_terminal = run_program(RENDER_TOOL, args, 80);
    ASSERT_EQ(on_terminal.status, 0) << on_terminal.err;
    std::vector<std::string> shown = screen(on_terminal.err);
    ASSERT_EQ(shown.size(), 1u) << joined(shown);
    EXPECT_NE(shown[0].find("6/6 frames"), std::string::npos) << shown[0];
    EXPECT_EQ(on_terminal.err.back(), '\n');  // the finished bar stays, the prompt comes below it
    ProgramRun piped = run_program(RENDER_TOOL, args, 0);
    ASSERT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
}

// ---- The default images -------------------------------------------------

// An image file's worth of bytes that no generator makes.
std::vector<uint8_t> marker(uint8_t seed, size_t size = assets::IMAGE_BYTES)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (uint8_t)(i * 7 + seed);
    return bytes;
}

// A fresh folder's images come from the default data of the tool's own
// place (installed first, then the build folder's data/), and are made
// when neither has a whole image file.
TEST(ImportDefaults, ImagesComeFromTheDefaultDataOrAreMade)
{
    fs::path root = scratch() / "places", model = root / "plain.obj";
    write_text(model, tetrahedron(1.0));  // no texture: the mesh image is the default one too
    const std::vector<uint8_t> made_shell = assets::make_shell_image(),
                               made_mesh = assets::make_mesh_image();
    const std::vector<uint8_t> installed_shell = marker(1), installed_mesh = marker(2),
                               built_shell = marker(3), built_mesh = marker(4);
    struct Case {
        const char *name;
        bool installed, built;  // whole files in share/shellwave, in data/ beside the tool
        bool short_files;       // instead, files one byte short
        const std::vector<uint8_t> *shell, *mesh;
    } cases[] = {
        {"build folder", false, true, false, &built_shell, &built_mesh},
        {"installed", true, false, false, &installed_shell, &installed_mesh},
        {"installed before the build folder", true, true, false, &installed_shell, &installed_mesh},
        {"no default data", false, false, false, &made_shell, &made_mesh},
        {"short default files", true, true, true, &made_shell, &made_mesh},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::path place = root / c.name, bin = place / "bin", tool = bin / "shellwave-assets";
        fs::create_directories(bin);
        fs::copy_file(SHELLWAVE_ASSETS_TOOL,
                      tool);  // a copy: the tool finds its data from its own path
        size_t size = c.short_files ? assets::IMAGE_BYTES - 1 : assets::IMAGE_BYTES;
        if (c.installed) {
            write_bytes(place / "share/shellwave/sp_txt1.raw", marker(1, size));
            write_bytes(place / "share/shellwave/kar.raw", marker(2, size));
        }
        if (c.built) {
            write_bytes(bin / "data/sp_txt1.raw", marker(3, size));
            write_bytes(bin / "data/kar.raw", marker(4, size));
        }
        ProgramRun run =
            run_program(tool.string(), {"import", model.string(), (place / "out").string()}, 0);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(read_file(place / "out/sp_txt1.raw") == *c.shell);
        EXPECT_TRUE(read_file(place / "out/kar.raw") == *c.mesh);
    }
}

// ---- --keep-units -------------------------------------------------------

TEST(KeepUnits, TheReportSaysHowTheModelSitsInTheView)
{
    // The default mesh reaches about 7 scene units from the centre; beyond
    // twice that a model does not fit, under a tenth it is a speck.
    struct Case {
        const char *name;
        double half, centre;
        bool keep_units;
        std::vector<std::string> says;
        bool advised;
    } cases[] = {
        {"the default size",
         7.0,
         0.0,
         true,
         {"14 units across", "reaches 7 units from the centre"},
         false},
        {"just inside", 12.0, 0.0, true, {"reaches 12 units"}, false},
        {"just too big",
         16.0,
         0.0,
         true,
         {"reaches 16 units", "more than the view shows whole"},
         true},
        {"millimetres",
         900.0,
         0.0,
         true,
         {"1.8e+03 units across", "screen filled with one colour"},
         true},
        {"small but far from the centre",
         1.0,
         400.0,
         true,
         {"2 units across", "reaches 401 units"},
         true},
        {"a speck", 0.2, 0.0, true, {"will show as a speck"}, true},
        {"scaled to fit",
         900.0,
         0.0,
         false,
         {"centred and scaled to the default mesh's size"},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::path model = scratch() / "units" / (std::string(c.name) + ".obj");
        write_text(model, tetrahedron(c.half, c.centre));
        ToolRun run =
            run_tool("mesh " + quoted(model) + " " + quoted(scratch() / "units" / "out.3d") +
                     (c.keep_units ? " --keep-units" : ""));
        ASSERT_EQ(run.status, 0) << run.output;
        for (const std::string &s : c.says)
            EXPECT_NE(run.output.find(s), std::string::npos) << s << " in:\n" << run.output;
        EXPECT_EQ(run.output.find("drop --keep-units") != std::string::npos, c.advised)
            << run.output;
    }
}

// ---- Count words --------------------------------------------------------

// A count of 1 with a plural noun ("1 textures"), or another count with a
// singular one ("2 texture"), among the nouns the tools count.
const char NOUNS[] =
    "vertex|vertices|triangle|triangles|texture|textures|colour|colours|look|looks|mesh|meshes|"
    "byte|bytes|corner|corners|frame|frames|job|jobs|value|values|material|materials|point|"
    "points|line|lines|camera|cameras|light|lights|animation|animations";

std::vector<std::string> disagreements(const std::string &output)
{
    static const std::regex counted(std::string("(^|[^0-9.x/])([0-9]+) (") + NOUNS + ")\\b");
    static const std::regex plural(".*s");
    std::vector<std::string> found;
    for (std::sregex_iterator at(output.begin(), output.end(), counted), end; at != end; ++at) {
        bool one = (*at)[2] == "1";
        std::string noun = (*at)[3];
        if (one == std::regex_match(noun, plural))
            found.push_back(at->str());
    }
    return found;
}

TEST(CountWords, TheToolsCountOneAndManyAlike)
{
    fs::path dir = scratch() / "counts";
    // One triangle; two materials, one textured and one a colour.
    write_text(dir / "one.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    write_text(dir / "two.mtl", "newmtl pic\nKd 1 1 1\nmap_Kd pic.png\nnewmtl red\nKd 1 0 0\n");
    write_text(
        dir / "two.obj",
        "mtllib two.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvt 1 1\n"
        "usemtl pic\nf 1/1 2/2 3/3\nusemtl red\nf 2/2 4/4 3/3\n");
    std::vector<uint8_t> rgba(16 * 16 * 4, 90);
    std::string error;
    ASSERT_TRUE(write_png_file((dir / "pic.png").string(), 16, 16, 4, rgba.data(), error)) << error;
    // A mesh file of 3 vertices and 1 triangle repeating a corner, with one
    // byte after it; an image file with one byte after it.
    std::vector<uint8_t> mesh{3, 0};
    mesh.resize(2 + 20 * 3, 0);
    mesh.insert(mesh.end(), {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 9});
    write_bytes(dir / "one.3d", mesh);
    write_bytes(dir / "long.raw", std::vector<uint8_t>(assets::IMAGE_BYTES + 1, 5));
    struct Case {
        std::string arguments;
        std::vector<std::string> says;
    } cases[] = {
        {"import " + quoted(dir / "one.obj") + " " + quoted(dir / "one"),
         {"1 mesh placed", "3 vertices (one per", "), 1 triangle\n",
          "kar1.3d: 3 vertices, 1 triangle\n"}},
        {"import " + quoted(dir / "two.obj") + " " + quoted(dir / "two"),
         {"2 looks (1 texture, 1 colour)"}},
        {"info " + quoted(dir / "one.3d"),
         {"1 byte after the last triangle is never read",
          "1 triangle repeats a corner and covers nothing"}},
        {"info " + quoted(dir / "long.raw"), {"1 byte after the image is never read"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        ToolRun run = run_tool(c.arguments);
        for (const std::string &s : c.says)
            EXPECT_NE(run.output.find(s), std::string::npos) << s << " in:\n" << run.output;
        EXPECT_EQ(disagreements(run.output), std::vector<std::string>()) << run.output;
    }
    ProgramRun bench = run_program(RENDER_TOOL,
                                   {"--data", DEFAULT_DATA_DIR, "--bench", "--frames", "0..0",
                                    "--size", "32x24", "--jobs", "1"},
                                   0);
    ASSERT_EQ(bench.status, 0) << bench.err;
    EXPECT_NE(bench.out.find("1 frame at 32x24 in 1 job:"), std::string::npos) << bench.out;
    EXPECT_EQ(disagreements(bench.out), std::vector<std::string>()) << bench.out;
}

}  // namespace

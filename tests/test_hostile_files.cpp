// Tests of shellwave-assets on hostile and broken files: a model that makes
// the import library crash or run out of memory, malformed models and
// pictures, a decompression bomb.  Each ends with status 1 and one line on
// stderr naming the file and what went wrong, and the output folder or file
// keeps its old bytes with no temporary left beside them.
#include "tools/assets/assets.h"
#include "tools/assets/import/isolated_import.h"
#include "tests/file_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace
{

fs::path scratch()
{
    return tool_tests::scratch_folder("shellwave-hostile-test");
}

struct ToolRun {
    int status;  // exit status, or 128 + signal
    std::string out, err;
};

std::string text_of(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ToolRun run_tool(const std::string &arguments)
{
    fs::path out = scratch() / "stdout.txt", err = scratch() / "stderr.txt";
    std::string command = std::string(SHELLWAVE_ASSETS_TOOL) + " " + arguments + " >" +
                          out.string() + " 2>" + err.string();
    int raw = std::system(command.c_str());
    ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), text_of(out),
                text_of(err)};
    return run;
}

void write_file(const fs::path &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A folder's files and their bytes.
std::map<std::string, std::string> contents(const fs::path &dir)
{
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::directory_iterator(dir))
        files[entry.path().filename().string()] =
            entry.is_directory() ? "(folder)" : text_of(entry.path());
    return files;
}

std::string le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k)
        s[k] = (char)(v >> (8 * k));
    return s;
}

std::string lef(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return le32(u);
}

// A binary PLY quad whose header is cut inside "end_header"; the import
// library of Debian 12 crashes reading it (found by fuzzing).
std::string cut_binary_ply()
{
    std::string ply = "ply\nformat binary_little_endian 1.0\nelement vertex 4\nproperty float "
                      "x\nproperty float y\n"
                      "property float z\nproperty float s\nproperty float t\nelement face 2\n"
                      "property list uchar int vertex_indices\nend_hea";
    const float v[4][5] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 1, 0, 1, 1}, {0, 1, 0.5f, 0, 1}};
    for (const auto &r : v)
        for (float f : r)
            ply += lef(f);
    for (const char *face : {"\x03\x00\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00",
                             "\x03\x00\x00\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00"})
        ply.append(face, 13);
    return ply;
}

// Models on which the import library of Debian 12 fails by itself (found by
// fuzzing): an assertion that aborts, and a header line that it never gets
// past.
const std::string ABORTING_PLY("ply\nformat ascii 1.0\nelement vertex 4\nproperty float "
                               "x\nproperty float y\nproperty float z\nproperty float s\n"
                               "property\x8d"
                               "float t\nelement face 4\nproperty list uchar int "
                               "vertex_indices\nend_header\n0 0 0 0 0\n1 0 0 1 0\n"
                               "1 1 0 1\x00"
                               "1\n0 1 0.5 0 1\n3 0 1 2\n3 0 2 3\n",
                               246);
const std::string ENDLESS_PLY = "ply\nformat ascii 1.0\nelement vertex0\n";

// A valid PNG of one pixel whose header then declares width x height.
std::string png_declaring(uint32_t width, uint32_t height)
{
    std::string png = "\x89PNG\r\n\x1a\n";
    auto chunk = [&](const std::string &type, const std::string &data) {
        std::string body = type + data;
        uint32_t crc =
            (uint32_t)crc32(0, reinterpret_cast<const Bytef *>(body.data()), (uInt)body.size());
        std::string length(4, '\0'), sum(4, '\0');
        for (int k = 0; k < 4; ++k) {
            length[k] = (char)(data.size() >> (24 - 8 * k));
            sum[k] = (char)(crc >> (24 - 8 * k));
        }
        png += length + body + sum;
    };
    std::string header(13, '\0');
    for (int k = 0; k < 4; ++k) {
        header[k] = (char)(width >> (24 - 8 * k));
        header[4 + k] = (char)(height >> (24 - 8 * k));
    }
    header[8] = 8;  // 8 bits, greyscale
    chunk("IHDR", header);
    unsigned char row[2] = {0, 200}, packed[64];
    uLongf size = sizeof packed;
    compress(packed, &size, row, 2);
    chunk("IDAT", std::string(reinterpret_cast<char *>(packed), size));
    chunk("IEND", "");
    return png;
}

// One line on stderr, naming the file, saying why.  (Sanitizer builds keep
// the library's own diagnostics before it, for their reports' sake.)
void expect_one_clear_line(const ToolRun &run, const fs::path &file, const std::string &says)
{
    EXPECT_EQ(run.status, 1) << run.err;
    ASSERT_FALSE(run.err.empty());
    ASSERT_EQ(run.err.back(), '\n') << run.err;
    size_t start = run.err.rfind('\n', run.err.size() - 2);
    start = start == std::string::npos ? 0 : start + 1;
    if (assets::memory_limit_applies()) {
        EXPECT_EQ(start, 0u) << "more than one line: " << run.err;
    }
    std::string line = run.err.substr(start);
    EXPECT_EQ(line.rfind("shellwave-assets: " + file.string() + ": ", 0), 0u) << run.err;
    EXPECT_NE(line.find(says), std::string::npos) << "'" << says << "' missing in: " << run.err;
}

TEST(HostileFiles, ImportFailuresAreOneLineAndLeaveTheFolderAsItWas)
{
    fs::path dir = scratch() / "data";
    ASSERT_EQ(run_tool("defaults " + dir.string()).status, 0);
    write_file(dir / "sp_txt1.raw", std::string(1000, 's'));  // the user's own shell image
    const std::map<std::string, std::string> before = contents(dir);
    std::string glb = "glTF" + le32(2) + le32(4000) + le32(400) + "JSON{\"asset\":";
    struct Case {
        const char *name;
        std::string bytes, says;
    } cases[] = {
        {"crash.ply", cut_binary_ply(), "the import library crashed (signal 11"},
        // Aborted the library once its later steps ran; its check of the
        // scene now refuses it first.
        {"assert.ply", ABORTING_PLY, "mNumIndices is 0"},
        {"huge-count.off", "OFF\n300000000 300000000 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
         "the import library ran out of memory (limit 2 GiB)"},
        {"noise.fbx",
         std::string("\x13\x57\x9b\xdf\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99", 14) +
             std::string(500, '\xa5'),
         "cannot read the model"},
        {"cut.glb", glb, "cannot read the model"},
        {"empty.obj", "", "cannot read the model"},
        // The library's message quotes the file's bytes, a line break among
        // them (found by fuzzing): the error must stay one line.
        {"quoting.x", "xof 0  0,\n    0,\n", "Unsupported x-file format"},
        {"lines.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2 3\n", "no faces"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without the address-space limit (sanitizer builds) the library
        // would really take gigabytes for the huge counts.
        if (!assets::memory_limit_applies() && c.says.find("out of memory") != std::string::npos)
            continue;
        fs::path model = scratch() / c.name;
        write_file(model, c.bytes);
        ToolRun run = run_tool("import " + model.string() + " " + dir.string());
        expect_one_clear_line(run, model, c.says);
        EXPECT_TRUE(contents(dir) == before)
            << "the folder changed";  // same names (no temporary), same bytes
        ToolRun mesh = run_tool("mesh " + model.string() + " " + (dir / "kar1.3d").string());
        expect_one_clear_line(mesh, model, c.says);
        EXPECT_TRUE(contents(dir) == before) << "the folder changed";
    }
    // A folder that the import cannot write into keeps nothing half done.
    fs::path model = scratch() / "quad.obj";
    write_file(model, "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n");
    fs::create_directories(scratch() / "blocked" / "kar.raw");  // a folder where a file goes
    ToolRun blocked = run_tool("import " + model.string() + " " + (scratch() / "blocked").string());
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.err.find("kar.raw"), std::string::npos) << blocked.err;
    EXPECT_EQ(contents(scratch() / "blocked").size(), 1u);  // only the folder in the way
}

TEST(HostileFiles, AModelTheLibraryNeverFinishesIsStoppedAtTheLimit)
{
    // The tool allows 60 s; the same isolated import with 2 s.
    fs::path model = scratch() / "endless.ply";
    write_file(model, ENDLESS_PLY);
    assets::IsolationLimits limits = assets::import_limits();
    limits.seconds = 2;
    assets::Mesh mesh;
    std::vector<uint8_t> image;
    assets::ImportReport report;
    std::string error;
    EXPECT_FALSE(assets::import_model_isolated(model.string(), assets::ImportOptions{}, mesh, image,
                                               report, error, limits));
    EXPECT_EQ(error, model.string() + ": the import library took longer than 2 s");
}

TEST(HostileFiles, ASuccessfulImportLeavesExactlyItsFiles)
{
    fs::path dir = scratch() / "fresh", model = scratch() / "tri.obj";
    write_file(model, "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nf 1/1 2/2 3/3\n");
    ToolRun run = run_tool("import " + model.string() + " " + dir.string());
    ASSERT_EQ(run.status, 0) << run.err;
    std::map<std::string, std::string> files = contents(dir);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files["kar.raw"].size(), 262144u);
    EXPECT_EQ(files["sp_txt1.raw"].size(), 262144u);
    EXPECT_EQ(files["kar1.3d"].size(), 4u + 20 * 3 + 8);
}

TEST(HostileFiles, PictureFailuresAreOneLineAndKeepTheOldImage)
{
    fs::path out = scratch() / "kept.raw";
    write_file(out, std::string(262144, 'k'));
    struct Case {
        const char *name;
        std::string bytes, says;
    } cases[] = {
        {"bomb.png", png_declaring(20000, 20000), "20000 x 20000"},
        {"wide.png", png_declaring(100000, 2), "100000 x 2"},
        {"cut.png", png_declaring(3, 3).substr(0, 40), "PNG"},
        {"noise.jpg", std::string("\xff\xd8\xff\xe0", 4) + std::string(300, '\x11'), "picture"},
        {"text.png", "not a picture", "text.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::path picture = scratch() / c.name;
        write_file(picture, c.bytes);
        ToolRun run = run_tool("texture " + picture.string() + " " + out.string() + " --for mesh");
        expect_one_clear_line(run, picture, c.says);
        EXPECT_TRUE(text_of(out) == std::string(262144, 'k')) << "the old image changed";
    }
    EXPECT_EQ(contents(scratch()).count("kept.raw"), 1u);
    for (const auto &[name, bytes] : contents(scratch()))
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
}

}  // namespace

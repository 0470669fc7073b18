// Faults a user's files can bring, against the real frame loop over the
// scripted headless platform: each data file missing or a folder in its
// place, meshes beyond the store, and meshes with NaN and infinite
// coordinates.  In the sanitizer build these runs also prove that nothing is
// read or written outside the store.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "src/assets/load_checks.h"
#include "src/common/shellwave.h"
#include "tests/scripted_run.h"
#include "tests/data_fixtures.h"
#include "tests/file_support.h"

// Runs the scripted program in folder with Escape going down after frames passes.
static scripted_run run_in(const std::string &folder, int frames)
{
    return run_scripted(folder, "down@" + std::to_string(frames));
}

static const char *const data_names[3] = {"sp_txt1.raw", "kar.raw", "kar1.3d"};

// A folder holding the default data, less what the case replaces.
static std::string data_folder(const std::string &name)
{
    std::string folder = test_dir() + name;
    mkdir(folder.c_str(), 0700);
    for (const char *file : data_names)
        write_file(name + "/" + file, read_file(std::string(SHELLWAVE_TEST_DATA_DIR "/") + file));
    return folder;
}

static size_t presented(const scripted_run &run)
{
    size_t count = 0;
    for (size_t at = 0; (at = run.out.find("present ", at)) != std::string::npos; at++)
        count++;
    return count;
}

TEST(Faults, AMissingOrUnreadableFileEndsTheProgramNamingIt)
{
    for (const char *file : data_names) {
        for (bool folder_in_place : {false, true}) {
            std::string name = std::string(folder_in_place ? "folder-" : "missing-") + file;
            std::string folder = data_folder(name);
            std::string path = folder + "/" + file;
            remove(path.c_str());
            if (folder_in_place)
                mkdir(path.c_str(), 0700);
            scripted_run run = run_in(folder, 2);
            SCOPED_TRACE(name);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(presented(run), 0u);
            EXPECT_EQ(run.err.find(std::string("shellwave: cannot ")), 0u) << run.err;
            EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line";
        }
    }
}

static bytes counts_file(unsigned v, unsigned t, unsigned corner)
{
    mesh_fixture mesh;
    mesh.positions.assign(3 * v, 1.0f);
    mesh.texcoords.assign(2 * v, 0.5f);
    for (unsigned j = 0; j < t; j++)
        mesh.triangles.insert(mesh.triangles.end(), {0, 1, (unsigned short)corner, 0});
    return mesh_file(mesh);
}

// The check a front-end makes before it opens a window: the same verdict
// and message as the set-up gives, from the folder it runs in.
TEST(Faults, TheDataCheckGivesTheSetUpsVerdictWithoutAWindow)
{
    // A FIFO in a file's place used to block the open for ever.
    struct {
        const char *name;
        const char *remove;
        bytes mesh;
        const char *says;
        bool fifo;
    } cases[] = {
        {"check-complete", nullptr, {}, nullptr, false},
        {"check-no-image", "sp_txt1.raw", {}, "cannot open sp_txt1.raw", false},
        {"check-no-mesh-image", "kar.raw", {}, "cannot open kar.raw", false},
        {"check-no-mesh", "kar1.3d", {}, "cannot open kar1.3d", false},
        {"check-beyond", nullptr, counts_file(5001, 1, 2), "kar1.3d: vertex count 5001", false},
        {"check-fifo-image",
         "sp_txt1.raw",
         {},
         "cannot open sp_txt1.raw: not a regular file",
         true},
        {"check-fifo-mesh", "kar1.3d", {}, "cannot open kar1.3d: not a regular file", true},
        {"check-folder-mesh-image",
         "kar.raw",
         {},
         "cannot open kar.raw: a folder, not a file",
         false},
    };
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = data_folder(c.name);
        if (c.remove) {
            std::string path = folder + "/" + c.remove;
            remove(path.c_str());
            if (c.fifo)
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            else if (strstr(c.name, "folder"))
                ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        }
        if (!c.mesh.empty())
            write_file(std::string(c.name) + "/kar1.3d", c.mesh);
        ASSERT_EQ(chdir(folder.c_str()), 0);
        load_failure[0] = 0;
        alarm(20);  // a check that blocks ends the test instead of hanging it
        bool ok = try_load_data_files();
        alarm(0);
        ASSERT_EQ(chdir(here), 0);
        EXPECT_EQ(ok, c.says == nullptr) << load_failure;
        if (c.says)
            EXPECT_EQ(std::string(load_failure).find(c.says), 0u) << load_failure;
        clear_mesh_store();
    }
}

TEST(Faults, AMeshBeyondTheStoreIsRefused)
{
    struct {
        const char *name;
        bytes mesh;
        const char *says;
    } cases[] = {
        {"vertices", counts_file(5001, 1, 2), "vertex count 5001"},
        {"triangles", counts_file(3, 5001, 2), "triangle count 5001"},
        {"corner", counts_file(3, 2, 5000), "corner index 5000"},
        {"corner-max", counts_file(3, 1, 65535), "corner index 65535"},
    };
    for (auto &c : cases) {
        std::string folder = data_folder(std::string("beyond-") + c.name);
        write_file(std::string("beyond-") + c.name + "/kar1.3d", c.mesh);
        scripted_run run = run_in(folder, 2);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(presented(run), 0u);
        EXPECT_NE(run.err.find("kar1.3d"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

TEST(Faults, NanAndInfiniteCoordinatesStillRender)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    mesh_fixture mesh = {
        {nan, 1, 2, inf, -inf, 3, 4, nan, -inf, 1e38f, -1e38f, 1e-45f},
        {0, 0, 1, 0, 0, 1, nan, inf},
        {0, 1, 2, 0, 1, 2, 3, 0, 3, 3, 3, 0},
    };
    std::string folder = data_folder("non-finite");
    write_file("non-finite/kar1.3d", mesh_file(mesh));
    scripted_run run = run_in(folder, 5);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(presented(run), 5u);
}

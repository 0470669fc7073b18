// The data location module: what a folder holds, the way from the running
// executable's folder, and the tools' choice of folder without --data.  (The
// installed layout's lookups run for real in the install and saver tests.)
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "src/common/data_location.h"

namespace
{

std::string make_folder(const std::string &name)
{
    std::string folder = std::string(::testing::TempDir()) + "data_location_" + name;
    std::string command = "rm -rf '" + folder + "' && mkdir -p '" + folder + "'";
    EXPECT_EQ(system(command.c_str()), 0);
    return folder;
}

void touch(const std::string &path)
{
    FILE *file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    fclose(file);
}

}  // namespace

// Which entries a folder holds; a folder in a file's place is an entry (the
// load check refuses it later, naming it).
TEST(DataLocation, AnyAndAllCountDirectoryEntries)
{
    struct Case {
        const char *name;
        const char *files[3];
        const char *folder_entry;
        bool any, all;
    } cases[] = {
        {"empty", {}, nullptr, false, false},
        {"mesh_only", {"kar1.3d"}, nullptr, true, false},
        {"two", {"sp_txt1.raw", "kar.raw"}, nullptr, true, false},
        {"all", {"sp_txt1.raw", "kar.raw", "kar1.3d"}, nullptr, true, true},
        {"folder_as_mesh", {"sp_txt1.raw", "kar.raw"}, "kar1.3d", true, true},
        {"other_names", {"kar1.3D", "sp_txt1.raw.bak", "kar"}, nullptr, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = make_folder(c.name);
        for (const char *file : c.files) {
            if (file != nullptr)
                touch(folder + "/" + file);
        }
        if (c.folder_entry != nullptr) {
            ASSERT_EQ(mkdir((folder + "/" + c.folder_entry).c_str(), 0755), 0);
        }
        EXPECT_EQ(data_folder_has_any(folder.c_str()), c.any);
        EXPECT_EQ(data_folder_has_all(folder.c_str()), c.all);
    }
    EXPECT_FALSE(data_folder_has_any("/no/such/folder"));
}

TEST(DataLocation, AFolderNameTooLongHoldsNothing)
{
    std::string folder = make_folder("long");
    touch(folder + "/kar1.3d");
    std::string long_name = folder;
    while (long_name.size() < DATA_FOLDER_SIZE + 100)
        long_name += "/.";
    EXPECT_FALSE(data_file_present(long_name.c_str(), "kar1.3d"));
    EXPECT_TRUE(data_file_present(folder.c_str(), "kar1.3d"));
}

TEST(DataLocation, FolderBesideExecutableStartsFromItsOwnFolder)
{
    char exe[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(length, 0);
    exe[length] = 0;
    std::string own(exe);
    own = own.substr(0, own.rfind('/'));

    char folder[DATA_FOLDER_SIZE];
    ASSERT_TRUE(folder_beside_executable("../share/shellwave", folder, sizeof folder));
    EXPECT_EQ(std::string(folder), own + "/../share/shellwave");
    ASSERT_TRUE(build_data_folder(folder, sizeof folder));
    EXPECT_EQ(std::string(folder), own + "/data");
    // A result that does not fit is no result.
    char small[8];
    EXPECT_FALSE(folder_beside_executable("data", small, sizeof small));
}

// Not installed (no share/shellwave beside the test), a tool stays in the
// current folder whatever it holds, so that the missing file is named.
TEST(DataLocation, ToolsStayInTheCurrentFolderWithoutAnInstall)
{
    char start[PATH_MAX];
    ASSERT_NE(getcwd(start, sizeof start), nullptr);
    for (const char *name : {"tool_empty", "tool_partial"}) {
        SCOPED_TRACE(name);
        std::string folder = make_folder(name);
        if (strcmp(name, "tool_partial") == 0)
            touch(folder + "/kar.raw");
        ASSERT_EQ(chdir(folder.c_str()), 0);
        char chosen[DATA_FOLDER_SIZE] = "unset";
        bool installed = true;
        tool_data_folder(chosen, sizeof chosen, &installed);
        EXPECT_STREQ(chosen, ".");
        EXPECT_FALSE(installed);
    }
    ASSERT_EQ(chdir(start), 0);
}

// The data location module: what a folder holds, the way from the running
// executable's folder, and the tools' choice of folder without --data.  (The
// installed layout's lookups run for real in the install and saver tests.)
#include <gtest/gtest.h>

#include <dirent.h>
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

// Whether folder has an entry that is the running executable's file (the
// same device and inode), whatever the entry is called.
static bool holds_running_executable(const std::string &folder)
{
    struct stat exe;
    if (stat("/proc/self/exe", &exe) != 0)
        return false;
    DIR *entries = opendir(folder.c_str());
    if (entries == nullptr)
        return false;
    bool found = false;
    while (dirent *entry = readdir(entries)) {
        struct stat file;
        if (stat((folder + "/" + entry->d_name).c_str(), &file) == 0 && file.st_dev == exe.st_dev &&
            file.st_ino == exe.st_ino)
            found = true;
    }
    closedir(entries);
    return found;
}

// The way leads from the folder the executable lies in, not from the current
// folder (the test moves away from its own), and is joined on as given.
TEST(DataLocation, FolderBesideExecutableStartsFromItsOwnFolder)
{
    char start[PATH_MAX];
    ASSERT_NE(getcwd(start, sizeof start), nullptr);
    ASSERT_EQ(chdir(make_folder("elsewhere").c_str()), 0);

    char own[DATA_FOLDER_SIZE];
    ASSERT_TRUE(folder_beside_executable(".", own, sizeof own));
    std::string folder(own);
    ASSERT_GT(folder.size(), 2u);
    ASSERT_EQ(folder.substr(folder.size() - 2), "/.");
    folder.resize(folder.size() - 2);
    EXPECT_EQ(folder[0], '/') << folder;
    EXPECT_TRUE(holds_running_executable(folder)) << folder;

    char beside[DATA_FOLDER_SIZE];
    ASSERT_TRUE(folder_beside_executable("../share/shellwave", beside, sizeof beside));
    EXPECT_EQ(std::string(beside), folder + "/../share/shellwave");
    ASSERT_TRUE(build_data_folder(beside, sizeof beside));
    EXPECT_EQ(std::string(beside), folder + "/data");
    // A result that does not fit is no result.
    char small[8];
    EXPECT_FALSE(folder_beside_executable("data", small, sizeof small));
    ASSERT_EQ(chdir(start), 0);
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

// The launcher's editing of ~/.xscreensaver, against what XScreenSaver's own
// settings tool writes (tests/fixtures/xscreensaver) and the app-defaults
// file of the installed xscreensaver package.
#include "src/frontends/launcher/xscreensaver_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace xl = xscreensaver_list;

namespace
{

const std::string FIXTURES = SHELLWAVE_SOURCE_DIR "/tests/fixtures/xscreensaver/";
const std::string APP_DEFAULTS = "/etc/X11/app-defaults/XScreenSaver";

std::string read(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void write(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The entries of a programs list as the settings tool wrote them: each
// one's lines, up to the one that ends in "\n\".
std::vector<std::string> written_entries(const std::string &lines)
{
    std::vector<std::string> entries;
    std::istringstream in(lines);
    std::string line, entry;
    bool list =
        lines.compare(0, 9, "programs:") != 0 && lines.find("\nprograms:") == std::string::npos;
    while (std::getline(in, line)) {
        if (line.compare(0, 9, "programs:") == 0) {
            list = true;
            continue;
        }
        if (!list)
            continue;
        if (line.empty())
            break;
        entry += line + "\n";
        if (line.size() >= 3 && line.compare(line.size() - 3, 3, "\\n\\") == 0) {
            entries.push_back(entry);
            entry.clear();
        }
    }
    return entries;
}

// The programs list of a preferences file: from "programs:" to the blank
// line that ends it.
std::string programs_of(const std::string &file)
{
    size_t b = file.find("\nprograms:");
    size_t e = file.find("\n\n", b + 1);
    return file.substr(b + 1, e - b);
}

std::string entry_text(const std::string &written)
{
    std::string s;
    for (size_t i = 0; i < written.size(); i++) {
        if (written[i] == '\\' && i + 1 < written.size() && written[i + 1] == '\n') {
            i++;
            continue;
        }
        s += written[i];
    }
    return s.substr(0, s.rfind("\\n"));
}

const xl::Entry OURS{true, "GL", "Shellwave",
                     "/usr/local/libexec/xscreensaver/shellwave-saver --root"};

}  // namespace

// Every entry the settings tool wrote, read back and written again, comes
// out byte for byte as it wrote it: the system's whole list and the entries
// of every shape and length around its line breaks.
TEST(XScreenSaverList, EntriesLaidOutAsTheSettingsToolWritesThem)
{
    for (const char *fixture : {"settings-written.xscreensaver", "settings-reflowed-entries.txt"}) {
        std::vector<std::string> entries = written_entries(read(FIXTURES + fixture));
        EXPECT_GT(entries.size(), 40u) << fixture;
        for (const std::string &written : entries) {
            xl::Entry e;
            ASSERT_TRUE(xl::parse_entry(entry_text(written), e)) << written;
            EXPECT_EQ(xl::format_entry(e), written) << fixture;
        }
    }
}

TEST(XScreenSaverList, ParsesMarkVisualNameAndCommand)
{
    xl::Entry e;
    ASSERT_TRUE(
        xl::parse_entry("-  GL:   \"Shell wave\"  /opt/x/shellwave-saver   --root  --fps ", e));
    EXPECT_FALSE(e.enabled);
    EXPECT_EQ(e.visual, "GL");
    EXPECT_EQ(e.name, "Shell wave");
    EXPECT_EQ(e.command, "/opt/x/shellwave-saver --root --fps");
    EXPECT_EQ(xl::program_of(e), "shellwave-saver");
    ASSERT_TRUE(xl::parse_entry("maze --root", e));
    EXPECT_TRUE(e.enabled);
    EXPECT_EQ(e.visual, "");
    EXPECT_EQ(e.name, "");
    EXPECT_FALSE(xl::parse_entry("  GL: \"no command\" ", e));
    EXPECT_FALSE(xl::parse_entry("\"unclosed name", e));
}

// In the file the settings tool writes, adding puts the entry's lines at the
// end of the list and changes no other byte; adding again changes nothing;
// removing gives the file back byte for byte.
TEST(XScreenSaverList, AddAndRemoveInTheSettingsToolsFile)
{
    const std::string original = read(FIXTURES + "settings-written.xscreensaver");
    xl::Edit added = xl::add_entry(original, OURS);
    ASSERT_TRUE(added.changed);
    std::string lines = xl::format_entry(OURS);
    size_t end_of_list = original.find("\n\n", original.find("\nprograms:")) + 1;
    EXPECT_EQ(added.text, original.substr(0, end_of_list) + lines + original.substr(end_of_list));

    xl::Edit again = xl::add_entry(added.text, OURS);
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(again.said, "already in the programs list");

    xl::Edit removed = xl::remove_program(added.text, "shellwave-saver");
    ASSERT_TRUE(removed.changed);
    EXPECT_EQ(removed.text, original);
    EXPECT_FALSE(xl::remove_program(original, "shellwave-saver").changed);
}

// Lists laid out by hand: on the header line, on one line without
// continuation, several entries to a line, no list at all.  After adding, the
// file's list holds the entry once (as the daemon would read it) and every
// other line is unchanged; removing takes out only the entry.
TEST(XScreenSaverList, AddAndRemoveInListsLaidOutByHand)
{
    struct Case {
        const char *what, *file, *added, *removed;
    };
    const Case cases[] = {
        {"the old README's one line: brought up to date in place, its arguments kept",
         "lock: False\nprograms:  shellwave-saver --root \\n\nmode: one\n",
         "lock: False\nprograms:  GL: \"Shellwave\" "
         "/usr/local/libexec/xscreensaver/shellwave-saver --root \\n\n"
         "mode: one\n",
         "lock: False\nprograms:\nmode: one\n"},
        {"one entry on one line, no continuation: the list goes on to the new entry",
         "programs:\tmaze --root \\n\nmode: one\n", nullptr,
         "programs:\tmaze --root \\n\nmode: one\n"},
        {"several entries to a line: ours taken out of the middle",
         "programs: maze --root \\n shellwave-saver --root \\n qix --root \\n\n", nullptr,
         "programs: maze --root \\n qix --root \\n\n"},
        {"a last entry without its \\n", "programs: maze --root\nmode: one\n", nullptr, nullptr},
        {"no programs list", "mode: one\n", nullptr, nullptr},
        {"an empty list", "programs:\nmode: one\n", nullptr, "programs:\nmode: one\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        xl::Edit added = xl::add_entry(c.file, OURS);
        ASSERT_TRUE(added.changed);
        if (c.added) {
            EXPECT_EQ(added.text, c.added);
        }
        // Every line of the file outside the list is still there.
        std::istringstream in(c.file);
        for (std::string line; std::getline(in, line);)
            if (line.compare(0, 9, "programs:") != 0) {
                EXPECT_NE(added.text.find(line), std::string::npos) << line;
            }
        EXPECT_FALSE(xl::add_entry(added.text, OURS).changed) << added.text;
        xl::Edit removed = xl::remove_program(added.text, "shellwave-saver");
        ASSERT_TRUE(removed.changed);
        if (c.removed) {
            EXPECT_EQ(removed.text, c.removed);
        }
        EXPECT_EQ(removed.text.find("shellwave-saver"), std::string::npos) << removed.text;
        if (std::string(c.file).find("maze") != std::string::npos) {
            EXPECT_NE(removed.text.find("maze --root"), std::string::npos);
        }
    }
}

// The settings tool's "selected:" is an index into the list: it follows the
// entries that move up, and selects nothing when the selected one goes.
TEST(XScreenSaverList, SelectedFollowsTheRemoval)
{
    const std::string list = "programs:\t\\\n\tmaze --root \\n\\\n\tshellwave-saver --root \\n\\\n"
                             "\tqix --root \\n\\\n\tpyro --root \\n\\\n\n";
    struct Case {
        const char *selected_before, *selected_after;
    };
    for (Case c : {Case{"0", "0"}, Case{"1", "-1"}, Case{"3", "2"}, Case{"-1", "-1"}}) {
        std::string file =
            std::string("mode:\t\tone\nselected:\t") + c.selected_before + "\n\n" + list;
        xl::Edit removed = xl::remove_program(file, "shellwave-saver");
        EXPECT_EQ(
            removed.text,
            std::string("mode:\t\tone\nselected:\t") + c.selected_after + "\n\n" +
                "programs:\t\\\n\tmaze --root \\n\\\n\tqix --root \\n\\\n\tpyro --root \\n\\\n\n")
            << "selected " << c.selected_before;
    }
}

// A disabled or outdated entry of the same hack is enabled and pointed at
// this install in its place, keeping the arguments the settings tool wrote.
TEST(XScreenSaverList, OutdatedEntryBroughtUpToDateInPlace)
{
    const std::string file =
        "programs:\t\\\n\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
        "- GL: \t\t   \"Old\" \t/opt/old/shellwave-saver --root --delay 20000\t    \\n\\\n"
        "\t\t\t\tqix --root\t\t\t\t    \\n\\\n\n";
    xl::Edit added = xl::add_entry(file, OURS);
    ASSERT_TRUE(added.changed);
    xl::Entry wanted = OURS;
    wanted.command += " --delay 20000";
    EXPECT_EQ(added.text, "programs:\t\\\n\t\t\t\tmaze --root\t\t\t\t    \\n\\\n" +
                              xl::format_entry(wanted) + "\t\t\t\tqix --root\t\t\t\t    \\n\\\n\n");
}

// A new file is the one the settings tool writes for a new user, from the
// app-defaults file of the installed xscreensaver package, with the entry
// at the end of its list.
TEST(XScreenSaverList, NewFileAsTheSettingsToolWritesIt)
{
    char folder[] = "/tmp/xscreensaver-list-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string copy = std::string(folder) + "/XScreenSaver";
    write(copy, read(APP_DEFAULTS));  // a copy of the real one
    const std::string made = xl::new_file(read(copy), "Written by a test.", OURS);
    std::string tool = read(FIXTURES + "settings-written.xscreensaver");
    // The tool's file with its header lines replaced and the entry added.
    std::string body = tool.substr(tool.find("\n\n") + 2);
    size_t end_of_list = body.find("\n\n", body.find("\nprograms:")) + 1;
    body.insert(end_of_list, xl::format_entry(OURS));
    EXPECT_EQ(made, "# XScreenSaver Preferences File\n# Written by a test.\n\n" + body);

    // Without an app-defaults file: the defaults and the entry alone.
    const std::string bare = xl::new_file("", "Written by a test.", OURS);
    EXPECT_EQ(programs_of(bare), "programs:\t\t\t\t\t\t\t\t      \\\n" + xl::format_entry(OURS));
    EXPECT_NE(bare.find("\nmode:\t\trandom\n"), std::string::npos);
    std::system(("rm -rf " + std::string(folder)).c_str());
}

// On files: a new file when there is none; the previous contents kept
// beside it; a link followed to its file, which keeps its mode; a file that
// cannot be read refused.
TEST(XScreenSaverList, FilesBackupsLinksAndModes)
{
    char folder[] = "/tmp/xscreensaver-list-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder, path = dir + "/.xscreensaver";
    std::string said;

    ASSERT_EQ(xl::add_to_file(path, APP_DEFAULTS, OURS, said), 0) << said;
    EXPECT_NE(said.find("a new preferences file"), std::string::npos) << said;
    const std::string made = read(path);
    EXPECT_NE(programs_of(made).find(xl::format_entry(OURS)), std::string::npos);
    EXPECT_EQ(access((path + ".before-shellwave").c_str(), F_OK), -1)
        << "no backup of a file that was not there";

    ASSERT_EQ(xl::add_to_file(path, APP_DEFAULTS, OURS, said), 0);
    EXPECT_NE(said.find("already in the programs list, nothing changed"), std::string::npos)
        << said;

    // A link to a file elsewhere, mode 600: the file changes, the link stays.
    const std::string real = dir + "/dotfiles-xscreensaver";
    write(real, read(FIXTURES + "settings-written.xscreensaver"));
    chmod(real.c_str(), 0600);
    unlink(path.c_str());
    ASSERT_EQ(symlink(real.c_str(), path.c_str()), 0);
    ASSERT_EQ(xl::add_to_file(path, APP_DEFAULTS, OURS, said), 0) << said;
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(read(real + ".before-shellwave"), read(FIXTURES + "settings-written.xscreensaver"));
    EXPECT_EQ(xl::remove_from_file(path, "shellwave-saver", said), 0) << said;
    EXPECT_EQ(read(real), read(FIXTURES + "settings-written.xscreensaver"));
    EXPECT_EQ(xl::remove_from_file(dir + "/none", "shellwave-saver", said), 0);
    EXPECT_NE(said.find("no such file"), std::string::npos);

    // A folder where the file should be.
    const std::string folder_path = dir + "/folder";
    mkdir(folder_path.c_str(), 0755);
    EXPECT_EQ(xl::add_to_file(folder_path, APP_DEFAULTS, OURS, said), 1);
    EXPECT_NE(said.find("cannot"), std::string::npos) << said;
    std::system(("rm -rf " + dir).c_str());
}

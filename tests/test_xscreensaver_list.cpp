// The launcher's editing of ~/.xscreensaver, against what XScreenSaver's own
// settings tool writes (tests/fixtures/xscreensaver) and the app-defaults
// file of the installed xscreensaver package.
#include "src/frontends/launcher/xscreensaver_entry.h"
#include "src/frontends/launcher/xscreensaver_edit.h"
#include "src/frontends/launcher/xscreensaver_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace xl = xscreensaver_list;

namespace
{

const std::string FIXTURES = SHELLWAVE_SOURCE_DIR "/tests/fixtures/xscreensaver/";
const std::string APP_DEFAULTS = "/etc/X11/app-defaults/XScreenSaver";

// The file the settings tool writes for a new user follows the app-defaults
// file, which is one of two alternatives: XScreenSaver-nogl, or, with
// xscreensaver-gl installed, XScreenSaver-gl, in which the GL hacks are
// enabled.  The fixture written from the one in place.
std::string settings_written_for(const std::string &app_defaults)
{
    char resolved[PATH_MAX];
    std::string real = realpath(app_defaults.c_str(), resolved) ? resolved : app_defaults;
    std::string name = real.substr(real.rfind('/') + 1);
    if (name == "XScreenSaver-gl")
        return FIXTURES + "settings-written-gl.xscreensaver";
    EXPECT_EQ(name, "XScreenSaver-nogl") << "no fixture for the app-defaults file " << real;
    return FIXTURES + "settings-written.xscreensaver";
}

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
            ASSERT_TRUE(xl::parse_lines(written, e)) << written;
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

// XScreenSaver runs an entry's command through the shell: a path that
// holds more than plain characters goes in single quotes (its backslashes
// doubled for the resource reader, which takes a backslash as an escape),
// is never broken over two lines inside its quotes (the daemon would read
// the break's tabs into the path), and is known as the program on remove.
TEST(XScreenSaverList, PathsQuotedForTheShell)
{
    struct Case {
        const char *path, *word;
    };
    const Case cases[] = {
        {"/usr/local/libexec/xscreensaver/shellwave-saver",
         "/usr/local/libexec/xscreensaver/shellwave-saver"},
        {"/inst space/usr local/libexec/xscreensaver/shellwave-saver",
         "'/inst space/usr local/libexec/xscreensaver/shellwave-saver'"},
        {"/opt/it's/shellwave-saver", "'/opt/it'\"'\"'s/shellwave-saver'"},
        {"/opt/$HOME;`id`|x/shellwave-saver", "'/opt/$HOME;`id`|x/shellwave-saver'"},
        {"/opt/back\\slash/shellwave-saver", "'/opt/back\\\\slash/shellwave-saver'"},
        {"/a folder with blanks that is long/and another folder with blanks/usr local/libexec/"
         "xscreensaver/shellwave-saver",
         "'/a folder with blanks that is long/and another folder with blanks/usr local/libexec/"
         "xscreensaver/shellwave-saver'"},
        {"/opt/line\nbreak/shellwave-saver", ""},
        {"/opt/tab\there/shellwave-saver", ""},
    };
    const std::string original = read(FIXTURES + "settings-written.xscreensaver");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(xl::command_word(c.path), c.word);
        if (!*c.word)
            continue;
        const xl::Entry e{true, "GL", "Shellwave", std::string(c.word) + " --root"};
        EXPECT_EQ(xl::program_of(e), "shellwave-saver");
        std::string lines = xl::format_entry(e);
        xl::Entry back;
        ASSERT_TRUE(xl::parse_lines(lines, back));
        EXPECT_EQ(back.command, e.command) << lines;
        xl::Edit added = xl::add_entry(original, e);
        ASSERT_TRUE(added.changed);
        EXPECT_FALSE(xl::add_entry(added.text, e).changed);
        xl::Edit removed = xl::remove_program(added.text, "shellwave-saver");
        EXPECT_EQ(removed.said, "taken out of the programs list");
        EXPECT_EQ(removed.text, original);
    }
    // The shell's other quotes, and the settings tool's own layout, which
    // breaks a quoted path over two lines: still the program, and adding
    // again writes the entry whole.
    const std::string split = "  GL: \t\t    \"Shellwave\" \t'/inst space/usr\t\t      \\\n"
                              "\t\t\t\t  local/libexec/xscreensaver/shellwave-saver'   \\\n"
                              "\t\t\t\t  --root\t\t\t\t    \\n\\\n";
    xl::Entry e;
    ASSERT_TRUE(xl::parse_lines(split, e));
    EXPECT_EQ(xl::program_of(e), "shellwave-saver");
    const xl::Entry spaced{true, "GL", "Shellwave",
                           xl::command_word("/inst space/usr local/libexec/xscreensaver/"
                                            "shellwave-saver") +
                               " --root"};
    xl::Edit mended = xl::add_entry("programs:\t\\\n" + split + "\n", spaced);
    EXPECT_EQ(mended.said, "brought up to date in the programs list");
    EXPECT_EQ(mended.text, "programs:\t\\\n" + xl::format_entry(spaced) + "\n");
    ASSERT_TRUE(xl::parse_entry("\"Name\" \"/x y/shell\\\\\"wave-saver\" --root", e));
    EXPECT_EQ(xl::program_of(e), "shell\"wave-saver");
    EXPECT_EQ(xl::shell_quoted("/usr/share/xscreensaver/config/shellwave-saver.xml"),
              "/usr/share/xscreensaver/config/shellwave-saver.xml");
    EXPECT_EQ(xl::shell_quoted("/inst space/it's.xml"), "'/inst space/it'\"'\"'s.xml'");
}

// The text with every line ending in CR LF.
std::string crlf(const std::string &text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// In the file the settings tool writes, adding puts the entry's lines at the
// end of the list and changes no other byte; adding again changes nothing;
// removing gives the file back byte for byte.  The same with CR LF line
// endings, which the entry's lines then have too.
TEST(XScreenSaverList, AddAndRemoveInTheSettingsToolsFile)
{
    const std::string lf = read(FIXTURES + "settings-written.xscreensaver");
    for (bool cr : {false, true}) {
        SCOPED_TRACE(cr ? "CR LF" : "LF");
        const std::string original = cr ? crlf(lf) : lf;
        xl::Edit added = xl::add_entry(original, OURS);
        ASSERT_TRUE(added.changed);
        std::string lines = xl::format_entry(OURS);
        size_t end_of_list = lf.find("\n\n", lf.find("\nprograms:")) + 1;
        std::string expected = lf.substr(0, end_of_list) + lines + lf.substr(end_of_list);
        EXPECT_EQ(added.text, cr ? crlf(expected) : expected);

        xl::Edit again = xl::add_entry(added.text, OURS);
        EXPECT_FALSE(again.changed);
        EXPECT_EQ(again.said, "already in the programs list");

        xl::Edit removed = xl::remove_program(added.text, "shellwave-saver");
        ASSERT_TRUE(removed.changed);
        EXPECT_EQ(removed.text, original);
        EXPECT_FALSE(xl::remove_program(original, "shellwave-saver").changed);
    }
}

// Whether LINE is one of TEXT's lines, whole.
bool has_line(const std::string &text, const std::string &line)
{
    return ("\n" + text + "\n").find("\n" + line + "\n") != std::string::npos;
}

// Lists laid out by hand: on the header line, on one line without
// continuation, several entries to a line, no list at all, lines that end
// the list with an escaped backslash or blank, another resource's value
// continued onto a line that starts with "programs".  After adding, the
// file's list holds the entry once (as the daemon would read it) and every
// line outside the list is unchanged; removing takes out only the entry,
// and where the entry was added gives the file back byte for byte.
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
         "programs:\tmaze --root \\n\nmode: one\n", nullptr, nullptr},
        {"several entries to a line: ours taken out of the middle",
         "programs: maze --root \\n shellwave-saver --root \\n qix --root \\n\n", nullptr,
         "programs: maze --root \\n qix --root \\n\n"},
        {"a last entry without its \\n", "programs: maze --root\nmode: one\n", nullptr, nullptr},
        {"a last entry without its \\n, blanks after it, no final newline",
         "programs:\t\\\n\tmaze --root   ", nullptr, nullptr},
        {"no programs list", "mode: one\nselected: 0\n", nullptr, nullptr},
        {"no programs list, no final newline", "mode: one", nullptr, nullptr},
        {"an empty file", "", nullptr, nullptr},
        {"an empty list", "programs:\nmode: one\n", nullptr, nullptr},
        {"a line ending in an escaped backslash ends the list",
         "programs:\t\\\n\tmaze --root \\n\\\n\tqix --root \\\\\nselected:\t0\n\nlock: False\n",
         nullptr, nullptr},
        {"a line ending in an escaped blank ends the list",
         "programs:\t\\\n\tmaze --root \\n\\\n\tqix --root \\ \nselected:\t1\n\nlock: False\n",
         nullptr, nullptr},
        {"text in the list that is no entry: the entry added is kept apart from it",
         "programs:\t\"unclosed name\\\n\nmode: one\n", nullptr, nullptr},
        {"another resource's value continued onto a line that starts with programs",
         "textLiteral:\tone \\\nprograms: two\nprograms:\t\\\n\tmaze --root \\n\\\n\nmode: one\n",
         nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        xl::Edit added = xl::add_entry(c.file, OURS);
        ASSERT_TRUE(added.changed);
        if (c.added) {
            EXPECT_EQ(added.text, c.added);
        }
        // Every line of the file outside the list is still there, whole.
        std::istringstream in(c.file);
        for (std::string line; std::getline(in, line);)
            if (line.compare(0, 9, "programs:") != 0 && line[0] != '\t') {
                EXPECT_TRUE(has_line(added.text, line)) << line << " in\n" << added.text;
            }
        EXPECT_FALSE(xl::add_entry(added.text, OURS).changed) << added.text;
        xl::Edit removed = xl::remove_program(added.text, "shellwave-saver");
        ASSERT_TRUE(removed.changed);
        EXPECT_EQ(removed.text, c.removed ? c.removed : c.file);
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
    std::string tool = read(settings_written_for(APP_DEFAULTS));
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

    std::system(("rm -rf " + dir).c_str());
}

std::string made_folder()
{
    char folder[] = "/tmp/xscreensaver-list-XXXXXX";
    EXPECT_NE(mkdtemp(folder), nullptr);
    return folder;
}

// What is no preferences file is refused in one line before anything is
// touched: a FIFO (reading it would wait for a writer), a folder (the backup
// beside it stays as it was), either behind a link, and a link to nothing
// (refused rather than replaced by a file or followed to make one).
TEST(XScreenSaverList, RefusedBeforeAnythingIsTouched)
{
    struct Case {
        const char *what, *make, *said;
        int add_status, remove_status;
    };
    const Case cases[] = {
        {"a FIFO", "mkfifo .xscreensaver", "is not a regular file", 1, 1},
        {"a folder", "mkdir .xscreensaver", "is a folder", 1, 1},
        {"a link to a FIFO", "mkfifo fifo && ln -s fifo .xscreensaver",
         "is not a regular file (where its link leads)", 1, 1},
        {"a link to a folder", "mkdir folder && ln -s folder .xscreensaver", "is a folder", 1, 1},
        {"a link to nothing", "ln -s dotfiles/xscreensaver .xscreensaver",
         "is a link to dotfiles/xscreensaver, which does not exist", 1, 0},
    };
    const std::string settings = read(FIXTURES + "settings-written.xscreensaver");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = made_folder(), path = dir + "/.xscreensaver";
        const std::string backup = path + ".before-shellwave";
        ASSERT_EQ(std::system(("cd " + dir + " && " + c.make).c_str()), 0);
        write(backup, settings);
        chmod(backup.c_str(), 0600);
        struct stat before, after;
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        std::string said;
        EXPECT_EQ(xl::add_to_file(path, APP_DEFAULTS, OURS, said), c.add_status);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), std::string::npos) << said;
        EXPECT_EQ(xl::remove_from_file(path, "shellwave-saver", said), c.remove_status);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        // Nothing touched: the file as it was, the backup's bytes and mode.
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(read(backup), settings);
        ASSERT_EQ(stat(backup.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 0777, 0600u);
        EXPECT_EQ(access((dir + "/dotfiles").c_str(), F_OK), -1);
        std::system(("rm -rf " + dir).c_str());
    }
}

// Taking out an entry that is there many times over is one pass over the
// list: 32,000 copies (a quadratic edit takes minutes on this).
TEST(XScreenSaverList, ManyCopiesTakenOutInOnePass)
{
    const std::string original = read(FIXTURES + "settings-written.xscreensaver");
    size_t end_of_list = original.find("\n\n", original.find("\nprograms:")) + 1;
    std::string copies;
    for (int k = 0; k < 32000; k++)
        copies += xl::format_entry(OURS);
    std::string file = original.substr(0, end_of_list) + copies + original.substr(end_of_list);
    xl::Edit removed = xl::remove_program(file, "shellwave-saver");
    EXPECT_TRUE(removed.changed);
    EXPECT_EQ(removed.text, original);
}

// Run as root on a user's file (root with that user's HOME): the file, its
// backup and a new file keep the user as owner, and the file its mode; a
// user's link to a file of another user is not followed.
TEST(XScreenSaverList, RootKeepsTheUsersOwnership)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root";
    const uid_t user = 65534;
    const gid_t group = 65534;
    const std::string dir = made_folder(), path = dir + "/.xscreensaver";
    const std::string settings = read(FIXTURES + "settings-written.xscreensaver");
    ASSERT_EQ(chown(dir.c_str(), user, group), 0);
    std::string said;
    auto owned = [&](const std::string &file, mode_t mode) {
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0) << file;
        EXPECT_EQ(st.st_uid, user) << file;
        EXPECT_EQ(st.st_gid, group) << file;
        EXPECT_EQ(st.st_mode & 07777, mode) << file;
    };
    ASSERT_EQ(xl::add_to_file(path, APP_DEFAULTS, OURS, said), 0) << said;
    owned(path, 0644);
    unlink(path.c_str());

    write(path, settings);
    ASSERT_EQ(chown(path.c_str(), user, group), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(xl::add_to_file(path, APP_DEFAULTS, OURS, said), 0) << said;
    owned(path, 0640);
    owned(path + ".before-shellwave", 0640);
    ASSERT_EQ(xl::remove_from_file(path, "shellwave-saver", said), 0) << said;
    owned(path, 0640);
    EXPECT_EQ(read(path), settings);

    const std::string roots = dir + "/roots-file";
    write(roots, "mode: one\n");
    unlink(path.c_str());
    ASSERT_EQ(symlink(roots.c_str(), path.c_str()), 0);
    ASSERT_EQ(lchown(path.c_str(), user, group), 0);
    EXPECT_EQ(xl::add_to_file(path, APP_DEFAULTS, OURS, said), 1);
    EXPECT_NE(said.find("not followed as root"), std::string::npos) << said;
    EXPECT_EQ(read(roots), "mode: one\n");
    std::system(("rm -rf " + dir).c_str());
}

// Another program rewriting the file in place while it is edited: the edit
// reads the file once and writes nothing when the file changed before its
// own text was in place, so the result is never built on a torn read (a
// list holding a part of the file and the entry).
TEST(XScreenSaverList, FileRewrittenMeanwhileIsNeverReadTorn)
{
    const std::string dir = made_folder(), path = dir + "/.xscreensaver";
    const std::string settings = read(FIXTURES + "settings-written.xscreensaver");
    size_t end_of_list = settings.find("\n\n", settings.find("\nprograms:")) + 1;
    std::string entries;
    for (int k = 0; k < 4000; k++)
        entries += "\t\t\t\tmaze --root --n" + std::to_string(k) + "\t\t\t    \\n\\\n";
    const std::string whole = settings.substr(0, end_of_list) + entries + settings.substr(end_of_list);
    const std::string sound = xl::add_entry(whole, OURS).text;
    int refused = 0;
    for (int run = 0; run < 20; run++) {
        write(path, whole);
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            // Truncated and written again in pieces, in place, over and over.
            int fd = open(path.c_str(), O_WRONLY);
            while (!stop) {
                ASSERT_EQ(ftruncate(fd, 0), 0);
                for (size_t at = 0; at < whole.size() && !stop; at += 4096) {
                    size_t n = std::min<size_t>(4096, whole.size() - at);
                    ASSERT_EQ(pwrite(fd, whole.data() + at, n, (off_t)at), (ssize_t)n);
                    usleep(200);
                }
            }
            close(fd);
        });
        usleep(20000);
        struct stat before, after;
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        std::string said;
        int status = xl::add_to_file(path, APP_DEFAULTS, OURS, said);
        stop = true;
        writer.join();
        if (status) {
            refused++;
            EXPECT_NE(said.find("nothing changed, try again"), std::string::npos) << said;
            EXPECT_EQ(said.find('\n'), std::string::npos) << said;
            ASSERT_EQ(stat(path.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino) << "refused, yet the file was replaced";
        } else {
            // What was read (kept as the backup) is a state the file really
            // held: whole, or, when the writer stalled mid-rewrite for the
            // whole edit (a loaded machine), the pieces written so far; and
            // the new file is that text with the entry added.
            const std::string kept = read(path + ".before-shellwave");
            bool held = kept == whole || (kept.size() % 4096 == 0 && kept.size() < whole.size() &&
                                          whole.compare(0, kept.size(), kept) == 0);
            EXPECT_TRUE(held) << "run " << run << ": read torn, " << kept.size() << " bytes";
            EXPECT_EQ(read(path), kept == whole ? sound : xl::add_entry(kept, OURS).text)
                << "run " << run << ": " << said;
        }
    }
    RecordProperty("refused_runs", refused);
    std::system(("rm -rf " + dir).c_str());
}

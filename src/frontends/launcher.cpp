// shellwave: the command users start once shellwave is installed (the
// launcher; the program it runs is src/frontends/shellwave.cpp).
//
//   shellwave              the animation with the installed default data
//   shellwave --data DIR   the animation with the data files in DIR
//   shellwave --window     the same in an ordinary resizable window, paced to
//                          60 frames a second: on Wayland shellwave-wayland
//                          --window, else the installed XScreenSaver hack in
//                          a window of its own
//   shellwave --platform wayland|x11
//                          the program on that platform (otherwise by the
//                          program's own rule: Wayland when a compositor
//                          answers, else X11)
//   shellwave --saver, --wallpaper [--output NAME]..., --idle SECONDS,
//                          [--max-fps N], and any other option
//                          passed on to shellwave-wayland: its screen saver,
//                          live wallpaper and idle daemon
//   shellwave --add-to-xscreensaver, --remove-from-xscreensaver
//                          the hack put into, or taken out of, the user's
//                          ~/.xscreensaver programs list
//
// The program itself takes no command line and reads its data from the
// current folder; it is installed out of the PATH, in libexec/shellwave.
// This launcher checks the data folder the way the program's set-up reads
// it, so that a missing, unreadable or refused file is named in one line
// (status 1) before any window opens, then changes to that folder and
// replaces itself with the program: the program's exit status is the
// launcher's.  Both the program and the default data are found from the
// launcher's own place, so an install works under any prefix.
#include <CLI/CLI.hpp>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "src/assets/load_checks.h"
#include "src/common/data_location.h"
#include "src/common/version.h"
#include "src/display/platform_rule_linux.h"
#include "src/frontends/launcher/xscreensaver_list.h"

namespace
{

int fail(const std::string &message)
{
    std::fprintf(stderr, "shellwave: %s\n", message.c_str());
    return 1;
}

// Where XScreenSaver looks: its hacks folder (on its PATH, so a hack there
// is named by its bare name), its settings files and its app-defaults.
const char *const DAEMON_HACKS = "/usr/libexec/xscreensaver";
const char *const DAEMON_SETTINGS = "/usr/share/xscreensaver/config";
const char *const APP_DEFAULTS = "/etc/X11/app-defaults/XScreenSaver";

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string folder_of(const std::string &path)
{
    return path.substr(0, path.rfind('/'));
}

std::string real(const std::string &path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::string home_file()
{
    const char *home = getenv("HOME");
    if (!home || !*home) {
        struct passwd *pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : "";
    }
    return std::string(home) + "/.xscreensaver";
}

// The installed hack, or "" when this launcher has none beside it.
std::string hack_path()
{
    char hack[PATH_MAX];
    if (!installed_hack(hack, sizeof hack) || !exists(hack))
        return "";
    return real(hack);
}

int edit_xscreensaver(bool add)
{
    std::string hack = hack_path(), file = home_file(), said;
    if (hack.empty())
        return fail("the screen saver shellwave-saver is not installed beside this launcher");
    if (!add) {
        int status = xscreensaver_list::remove_from_file(file, "shellwave-saver", said);
        if (status)
            return fail(said);
        std::printf("shellwave: %s\n", said.c_str());
        return 0;
    }
    // By its bare name where the daemon finds hacks, else by its full path,
    // quoted for the shell the daemon runs it with.
    std::string command =
        folder_of(hack) == DAEMON_HACKS ? "shellwave-saver" : xscreensaver_list::command_word(hack);
    if (command.empty())
        return fail("the screen saver's path " + hack +
                    " holds a line break or a control character, which the programs list "
                    "cannot hold");
    xscreensaver_list::Entry entry{true, "GL", "Shellwave", command + " --root"};
    if (xscreensaver_list::add_to_file(file, APP_DEFAULTS, entry, said))
        return fail(said);
    std::printf("shellwave: %s\n", said.c_str());
    std::printf("shellwave: pick \"Shellwave\" in xscreensaver-settings\n");
    if (command != hack && command != "shellwave-saver")
        std::printf("shellwave: its path is quoted in the list; xscreensaver-settings may split "
                    "a quoted path over two lines when it saves the list: run shellwave "
                    "--add-to-xscreensaver again afterwards to mend it\n");
    char settings[PATH_MAX];
    std::string wanted = std::string(DAEMON_SETTINGS) + "/shellwave-saver.xml";
    if (installed_hack_settings(settings, sizeof settings) && exists(settings) &&
        real(settings) != real(wanted))
        std::printf("shellwave: for its settings pane (frame rate, \"Show frame rate\") "
                    "XScreenSaver reads %s only; as root: "
                    "cp %s %s/\n",
                    wanted.c_str(), xscreensaver_list::shell_quoted(real(settings)).c_str(),
                    DAEMON_SETTINGS);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    CLI::App app{
        "shellwave: a full-screen real-time 3D animation of glowing sphere shells and rippling "
        "meshes; Escape ends it"};
    std::string data;
    app.add_option("--data", data,
                   "Folder with " SHELL_IMAGE_FILE ", " MESH_IMAGE_FILE " and " MESH_FILE
                   " (default: the installed default data)");
    bool window = false, add = false, remove = false;
    auto *window_flag =
        app.add_flag("--window", window,
                     "Run the animation in an ordinary resizable window, 60 frames a second; "
                     "Escape, q or closing the window ends it");
    auto *add_flag =
        app.add_flag("--add-to-xscreensaver", add,
                     "Put the screen saver \"Shellwave\" into your XScreenSaver programs list "
                     "(~/.xscreensaver, made if missing; the previous file is kept as "
                     "~/.xscreensaver.before-shellwave) and exit");
    auto *remove_flag =
        app.add_flag("--remove-from-xscreensaver", remove,
                     "Take it out of your XScreenSaver programs list again and exit");
    std::string platform;
    auto *platform_option =
        app.add_option("--platform", platform,
                       "Run the animation on Wayland or on X11 (default: Wayland when a Wayland "
                       "compositor answers, else X11)")
            ->check(CLI::IsMember({"wayland", "x11"}));
    add_flag->excludes(remove_flag)->excludes(window_flag);
    remove_flag->excludes(window_flag);
    for (auto *mode : {add_flag, remove_flag})
        mode->excludes(platform_option);
    window_flag->excludes(platform_option);
    // Every other option is the Wayland front-end's (--saver, --wallpaper,
    // --output, --idle, --max-fps, --show-rate): passed on to
    // shellwave-wayland as they are, which reads and checks them.
    app.allow_extras();
    app.footer("The Wayland screen saver, live wallpaper and idle daemon: --saver, --wallpaper "
               "[--output NAME]..., --idle SECONDS, and --max-fps N with them or with --window "
               "on Wayland; these and any other option are passed on to shellwave-wayland "
               "(shellwave-wayland --help).");
    app.set_version_flag("--version", "shellwave " SHELLWAVE_VERSION);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        // Help and version exit 0; every usage error exits 1 after CLI11's message.
        return app.exit(e) == 0 ? 0 : 1;
    }

    std::vector<std::string> passed_on = app.remaining();
    if (add || remove) {
        if (app.count("--data"))
            return fail("--data goes with the animation, not with the XScreenSaver list");
        if (!passed_on.empty())
            return fail(passed_on[0] + " goes with the animation, not with the XScreenSaver list");
        return edit_xscreensaver(add);
    }
    if (!platform.empty() && !passed_on.empty())
        return fail("--platform goes with the program, not with shellwave-wayland's " +
                    passed_on[0]);

    bool installed_data = app.count("--data") == 0;
    char program[PATH_MAX], folder[PATH_MAX];
    if (!installed_program(program, sizeof program) ||
        (installed_data && !installed_data_folder(INSTALLED_IN_BINDIR, folder, sizeof folder)))
        return fail("cannot tell where this launcher is installed");
    if (installed_data)
        data = folder;
    if (chdir(data.c_str()) != 0)
        return fail("cannot use the data folder " + data + ": " + std::strerror(errno));
    if (!try_load_data_files())
        return fail(std::string(load_failure) + " (data folder " + data + ")");
    if (!platform.empty() && setenv("SHELLWAVE_PLATFORM", platform.c_str(), 1) != 0)
        return fail(std::string("cannot set SHELLWAVE_PLATFORM: ") + std::strerror(errno));

    // The window runs where the program would: shellwave-wayland's on
    // Wayland, by the program's own rule, else the hack's.
    bool wayland_window = window && linux_platform_rule("shellwave") == LINUX_WAYLAND;
    if (window && !wayland_window && !passed_on.empty())
        return fail(passed_on[0] + " goes with --window only on Wayland (here the window is " +
                    "the X11 screen saver's)");
    if (!passed_on.empty() || wayland_window) {
        // The Wayland modes: shellwave-wayland, installed beside the
        // program, in the checked data folder.
        std::string wayland = folder_of(program) + "/shellwave-wayland";
        std::vector<std::string> words{"shellwave-wayland"};
        if (window)
            words.push_back("--window");
        words.insert(words.end(), passed_on.begin(), passed_on.end());
        std::vector<char *> arguments;
        for (std::string &word : words)
            arguments.push_back(word.data());
        arguments.push_back(nullptr);
        execv(wayland.c_str(), arguments.data());
        return fail("cannot run " + wayland + ": " + std::strerror(errno));
    }

    if (window) {
        // The hack in a window of its own is just that: resizable, paced,
        // ended by Escape, q or a close request.
        std::string hack = hack_path();
        if (hack.empty())
            return fail("the screen saver shellwave-saver, which runs --window, is not installed "
                        "beside this launcher");
        char here[PATH_MAX];
        if (!getcwd(here, sizeof here))
            return fail(std::string("cannot tell the data folder: ") + std::strerror(errno));
        char name[] = "shellwave-saver", data_option[] = "-data";
        char *arguments[] = {name, data_option, here, nullptr};
        execv(hack.c_str(), arguments);
        return fail("cannot run " + hack + ": " + std::strerror(errno));
    }

    char name[] = "shellwave";
    char *arguments[] = {name, nullptr};
    execv(program, arguments);
    return fail(std::string("cannot run ") + program + ": " + std::strerror(errno));
}

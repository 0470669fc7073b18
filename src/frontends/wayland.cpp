// shellwave-wayland: the animation on Wayland desktops, in the modes the
// Wayland platform offers (src/display/wayland/): an ordinary
// window, the screen saver on every output, the live wallpaper, the
// wallpaper the GNOME Shell extension hosts (src/frontends/gnome/), and the
// idle daemon (src/frontends/wayland/idle_daemon.cpp), which shows the saver
// whenever the seat has been idle long enough.  The frames are the
// program's, from the same frame loop (run_animation).
#include <CLI/CLI.hpp>

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "src/common/data_location.h"
#include "src/common/version.h"
#include "src/display/platform_wayland.h"
#include "src/display/stop_signals.h"
#include "src/frontends/wayland/display_lock.h"
#include "src/frontends/wayland/idle_daemon.h"

namespace
{

int fail(const std::string &message)
{
    std::fprintf(stderr, "shellwave-wayland: %s\n", message.c_str());
    return 1;
}

// The saver forgives pointer motion of up to this many surface pixels (a
// desk knocked, a mouse settling), and the window is paced to this many
// frames a second unless --max-fps says otherwise.
const double SAVER_MOTION_SLACK = 8.0;
const int WINDOW_FPS = 60;

// Numbers are read as decimal, leading zeros and all (CLI11 alone takes
// 0300 for octal and 0x10 for hexadecimal): the digits, a minus sign
// allowed, go on to the range check without their leading zeros.
const CLI::Validator DECIMAL(
    [](std::string &value) -> std::string {
        size_t sign = value.size() > 1 && value[0] == '-' ? 1 : 0;
        if (value.size() == sign ||
            value.find_first_not_of("0123456789", sign) != std::string::npos)
            return "\"" + value + "\" is not a decimal number";
        size_t first = value.find_first_not_of('0', sign);
        value = value.substr(0, sign) + (first == std::string::npos ? "0" : value.substr(first));
        return "";
    },
    "");

// On GNOME the live wallpaper is the Shell extension's, which runs this
// program's --gnome-wallpaper itself.
const char *const GNOME_WALLPAPER_LINE =
    "on GNOME the live wallpaper is a GNOME Shell extension: turn it on with "
    "gnome-extensions enable shellwave-wallpaper@shellwave (or in the Extensions app)";

bool on_gnome()
{
    const char *desktop = getenv("XDG_CURRENT_DESKTOP");
    return desktop && strstr(desktop, "GNOME") != nullptr;
}

}  // namespace

int main(int argc, char **argv)
{
    CLI::App app{"shellwave-wayland: the shellwave animation on Wayland: in a window, as a screen "
                 "saver on every output, as a live wallpaper, or as an idle daemon that shows "
                 "the saver"};
    std::string data;
    bool window = false, saver = false, wallpaper = false, hosted = false, show_rate = false;
    std::vector<std::string> output_names;
    int max_fps = 0, idle_seconds = 0;
    app.add_option("--data", data,
                   "Folder with " SHELL_IMAGE_FILE ", " MESH_IMAGE_FILE " and " MESH_FILE
                   " (default: the current folder)");
    auto *window_flag = app.add_flag("--window", window,
                                     "An ordinary resizable window, paced by the compositor (60 "
                                     "frames a second at most); Escape, q or closing it ends it");
    auto *saver_flag = app.add_flag(
        "--saver", saver,
        "The screen saver: covers every output; any key, button, touch or pointer motion ends it");
    auto *wallpaper_flag =
        app.add_flag("--wallpaper", wallpaper,
                     "A live wallpaper under the desktop's windows on every output (or those of "
                     "--output); drawn only while the compositor shows it");
    auto *hosted_flag = app.add_flag(
        "--gnome-wallpaper", hosted,
        "The live wallpaper the GNOME Shell extension shows: windows of the sizes it asks for on "
        "standard input (surface ID WIDTHxHEIGHT, remove ID, pause ID, play ID, fps N), drawn "
        "until that input ends");
    auto *output_option =
        app.add_option("--output", output_names,
                       "With --wallpaper: an output to cover, by its name (e.g. HEADLESS-1, "
                       "DP-1); repeatable");
    app.add_option("--max-fps", max_fps, "At most N frames a second on each output (for battery)")
        ->transform(DECIMAL)
        ->check(CLI::Range(1, 1000));
    auto *idle_option =
        app.add_option("--idle", idle_seconds,
                       "Daemon: once the seat has been idle SECONDS, shows the saver until "
                       "input, then waits again")
            ->transform(DECIMAL)
            ->check(CLI::Range(1, 86400));
    app.add_flag("--show-rate", show_rate,
                 "Once a second on stderr, per output: the frames a second and the frames so far");
    window_flag->excludes(saver_flag)->excludes(wallpaper_flag)->excludes(idle_option);
    saver_flag->excludes(wallpaper_flag)->excludes(idle_option);
    wallpaper_flag->excludes(idle_option);
    hosted_flag->excludes(window_flag)
        ->excludes(saver_flag)
        ->excludes(wallpaper_flag)
        ->excludes(idle_option);
    output_option->needs(wallpaper_flag);
    app.set_version_flag("--version", "shellwave-wayland " SHELLWAVE_VERSION);
    app.footer("Exactly one of --window, --saver, --wallpaper, --gnome-wallpaper and --idle.  "
               "SIGTERM, SIGINT or SIGHUP ends any of them with status 0.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        return app.exit(e) == 0 ? 0 : 1;
    }
    if (!window && !saver && !wallpaper && !hosted && !idle_seconds)
        return fail("choose one of --window, --saver, --wallpaper, --gnome-wallpaper and --idle "
                    "SECONDS (--help)");
    for (const std::string &name : output_names)
        if (name.empty())
            return fail("--output needs an output's name, not an empty one");
    if (output_names.size() > (size_t)WAYLAND_MAX_NAMED_OUTPUTS)
        return fail("at most " + std::to_string(WAYLAND_MAX_NAMED_OUTPUTS) + " outputs");
    if (!data.empty() && chdir(data.c_str()) != 0)
        return fail("cannot use the data folder " + data + ": " + std::strerror(errno));

    // One saver and one idle daemon per seat: a second ends at once.
    char display[256];
    if ((saver || idle_seconds) &&
        !hold_display_lock(saver ? "saver" : "idle", display, sizeof display)) {
        std::fprintf(stderr, "shellwave-wayland: %s already runs on the Wayland display %s\n",
                     saver ? "a screen saver" : "an idle daemon", display);
        return 0;
    }
    stop_on_signals();
    wayland_settings.command_name = "shellwave-wayland";
    if (idle_seconds)
        return run_idle_daemon(idle_seconds, max_fps, show_rate);

    wayland_settings.mode = window   ? WAYLAND_WINDOW
                            : saver  ? WAYLAND_SAVER
                            : hosted ? WAYLAND_HOSTED_WALLPAPER
                                     : WAYLAND_WALLPAPER;
    wayland_settings.wallpaper_elsewhere = on_gnome() ? GNOME_WALLPAPER_LINE : nullptr;
    wayland_settings.max_fps = max_fps == 0 && window ? WINDOW_FPS : max_fps;
    wayland_settings.show_rate = show_rate;
    wayland_settings.motion_slack = SAVER_MOTION_SLACK;
    for (const std::string &name : output_names)
        wayland_settings.outputs[wayland_settings.output_count++] = name.c_str();
    run_animation(wayland_platform, "shellwave-wayland");
    return 0;
}

// shellwave-saver: the animation as an XScreenSaver hack.  This entry holds
// its options, the choice of its data folder, its stop and pacing policy and
// its frame rate; the window, the GLX context, the events, the pacing and
// the swap are the Xlib platform's (src/display/platform_xlib.cpp).
//
// The frames are the program's: the same set-up, the same render_frame and
// the same frame loop (run_animation), with the clock advancing by one per
// presented frame from 0.  The loop ends on SIGTERM, SIGINT or SIGHUP, besides the
// platform's own stop conditions (the target window destroyed, the X
// connection lost, and on a window of its own a close request, Escape or q).
// Presentation is paced to one frame every -delay microseconds (60 a second
// by default; -delay 0 runs unpaced).  With -fps the measured rate is
// printed on stderr once a second, and the frame count once more at the end.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "src/common/data_location.h"
#include "src/common/version.h"
#include "src/display/platform_xlib.h"
#include "src/display/stop_signals.h"

static const char *const USAGE =
    "usage: shellwave-saver [-root | -window | -window-id ID] [-delay USECS] [-fps]\n"
    "                       [-display DISPLAY] [-geometry WxH[+X+Y]] [-data DIR] [-version]\n"
    "  XSCREENSAVER_WINDOW in the environment names the window to draw into and\n"
    "  overrides the other choices; without any, the hack opens a window of its own.\n"
    "  -delay: microseconds from one frame to the next (16667, 60 a second; 0: unpaced)\n"
    "  -fps: print the measured frame rate on stderr once a second\n"
    "  -data: the folder with " SHELL_IMAGE_FILE ", " MESH_IMAGE_FILE " and " MESH_FILE
    " (default: the installed data)\n";

static const char *data_option;
static long delay_usecs = 16667;
static bool fps_option;
static char data_folder[DATA_FOLDER_SIZE];

static void fail(const char *what)
{
    fprintf(stderr, "shellwave-saver: %s\n", what);
    exit(1);
}

// ---- The command line and the data ----

static void usage_error(const char *message, const char *argument)
{
    if (argument != NULL)
        fprintf(stderr, "shellwave-saver: %s: %s\n", message, argument);
    else
        fprintf(stderr, "shellwave-saver: %s\n", message);
    fputs(USAGE, stderr);
    exit(1);
}

// XScreenSaver's hacks take their options with one dash or two.
static bool option_is(const char *argument, const char *name)
{
    if (argument[0] != '-')
        return false;
    const char *text = argument[1] == '-' ? argument + 2 : argument + 1;
    return strcmp(text, name) == 0;
}

static const char *option_value(int argc, char **argv, int *i)
{
    if (*i + 1 >= argc)
        usage_error("missing value for", argv[*i]);
    *i += 1;
    return argv[*i];
}

static long parse_delay(const char *value)
{
    char *end = NULL;
    errno = 0;
    long usecs = strtol(value, &end, 10);
    if (errno != 0 || end == value || *end != 0 || usecs < 0 || usecs > 100000000L)
        usage_error("-delay takes microseconds from 0 to 100000000", value);
    return usecs;
}

static void parse_options(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        const char *argument = argv[i];
        if (option_is(argument, "help") || option_is(argument, "h")) {
            fputs(USAGE, stdout);
            exit(0);
        } else if (option_is(argument, "version")) {
            puts("shellwave-saver " SHELLWAVE_VERSION);
            exit(0);
        } else if (option_is(argument, "root")) {
            xlib_settings.use_root = true;
        } else if (option_is(argument, "window")) {
            xlib_settings.use_root = false;
            xlib_settings.window_id = 0;
        } else if (option_is(argument, "window-id")) {
            const char *value = option_value(argc, argv, &i);
            if (!xlib_parse_window_id(value, &xlib_settings.window_id))
                usage_error("-window-id takes a window id (decimal or 0x hexadecimal)", value);
        } else if (option_is(argument, "delay")) {
            delay_usecs = parse_delay(option_value(argc, argv, &i));
        } else if (option_is(argument, "fps")) {
            fps_option = true;
        } else if (option_is(argument, "display")) {
            xlib_settings.display_name = option_value(argc, argv, &i);
        } else if (option_is(argument, "geometry")) {
            const char *value = option_value(argc, argv, &i);
            if (!xlib_parse_geometry(value, &xlib_settings.geometry))
                usage_error("-geometry takes WxH, +X+Y or WxH+X+Y, sizes from 1 to 16384", value);
        } else if (option_is(argument, "data")) {
            data_option = option_value(argc, argv, &i);
        } else {
            usage_error("unknown option", argument);
        }
    }
}

// -data, else the installed default data (a folder with the mesh file);
// run from a build folder (no installed data beside it), the build's own
// data folder next to the hack.  Found neither, the installed folder stays
// the choice, and the load check names what it lacks.
static void find_data_folder()
{
    if (data_option != NULL) {
        if (snprintf(data_folder, sizeof data_folder, "%s", data_option) >= (int)sizeof data_folder)
            fail("-data: the folder name is too long");
        return;
    }
    if (installed_data_folder(INSTALLED_IN_HACKDIR, data_folder, sizeof data_folder) &&
        data_file_present(data_folder, MESH_FILE))
        return;
    char build_data[DATA_FOLDER_SIZE];
    if (build_data_folder(build_data, sizeof build_data) &&
        data_file_present(build_data, MESH_FILE)) {
        snprintf(data_folder, sizeof data_folder, "%s", build_data);
        return;
    }
    if (data_folder[0] == 0)
        fail("cannot find the installed data folder");
}

int main(int argc, char **argv)
{
    parse_options(argc, argv);
    find_data_folder();
    if (chdir(data_folder) != 0) {
        fprintf(stderr, "shellwave-saver: cannot enter the data folder %s: %s\n", data_folder,
                strerror(errno));
        return 1;
    }
    stop_on_signals();
    xlib_settings.frame_period_ns = (long long)delay_usecs * 1000LL;
    xlib_settings.show_rate = fps_option;
    run_animation(xlib_platform, "shellwave-saver");
    if (fps_option)
        fprintf(stderr, "shellwave-saver: %lu frames\n", xlib_frames_presented());
    // Asked to stop, a saver goes at once, without the graphics library's
    // tear-down at exit (its rasteriser threads, its hold on the window):
    // the X server frees what the connection held.
    fflush(stdout);
    _exit(0);
}

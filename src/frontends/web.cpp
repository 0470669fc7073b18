// The web page's entry: the animation in a browser tab, from the data built
// into the page or from data of the user's own.
//
// Options, from the page's address:
//   ?frame=N    shows frame N still: the clock is held at N (any finite
//               number, rounded to single precision as the tools do)
//   ?data=URL   reads the three data files from the folder URL (relative to
//               the page, so served over http beside it) instead of the
//               default data
//   ?fps=N      presents at most N frames a second (a whole number from 1
//               to 1000); each frame is still one clock step, so the
//               animation plays slower, as on a slower machine
// Files dropped onto the page replace the data while it runs.  Own data goes
// through the set-up's checks first (try_load_data_files); a file that fails
// them shows the check's one line on the page, and the animation goes on
// with the data it had.  A model dropped onto the page (with its textures)
// is imported by the page's importer and then used the same way; its data
// files can be saved from the page.
//
// Stop and pacing: the page never ends the loop (closing the tab ends it);
// one frame per animation frame of the browser, the clock advancing by one
// per presented frame, or, holding still, a frame only when the picture may
// have changed.  Hidden, or paused by a wallpaper host, the page presents
// nothing and the clock holds; the hosts' frame-rate caps join ?fps=N
// (src/frontends/web/hosts.js).
//
// Of a data file fetched or dropped, only what the loaders read is read:
// the two images' TEXTURE_BYTES and the mesh's counts, positions,
// coordinates and triangles at their largest, so a file of any size costs
// no more.
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/assets/load_checks.h"
#include "src/common/data_location.h"
#include "src/common/shellwave.h"
#include "src/display/platform_web.h"
#include "src/frontends/web/page_services.h"

// Where the default data lies in the page's in-memory file system (built
// in), and where data fetched for ?data= goes.
static const char DEFAULT_FOLDER[] = "/shellwave";
static const char FETCHED_FOLDER[] = "/fetched";

// The most the mesh loader reads: two 16-bit counts and the store's
// positions, coordinates and triangles filled to the full.
static const int MESH_FILE_BYTES =
    2 + (int)sizeof mesh_positions + (int)sizeof mesh_texcoords + 2 + (int)sizeof mesh_triangles;

static int bytes_read_of(const char *name)
{
    return strcmp(name, MESH_FILE) == 0 ? MESH_FILE_BYTES : TEXTURE_BYTES;
}

static float still_clock;

// The folder whose data is on screen; the set-up reads from the current
// folder, which is always this one.
static char current_folder[DATA_FOLDER_SIZE];

static void show(const char *format, const char *what)
{
    char line[600];
    snprintf(line, sizeof line, format, what);
    web_show_message(line);
}

// The most of an option's value a refusal quotes, in bytes: a longer value
// is cut (at a character's start) and marked with an ellipsis, so that the
// reason after it always shows.
const int QUOTED_VALUE_BYTES = 32;

// A refused option: its value, shortened, in format's one %s.
static void refuse_option(const char *format, const char *value)
{
    char quoted[QUOTED_VALUE_BYTES + 4];
    int length = (int)strlen(value);
    if (length <= QUOTED_VALUE_BYTES) {
        snprintf(quoted, sizeof quoted, "%s", value);
    } else {
        int cut = QUOTED_VALUE_BYTES;
        while (cut > 0 && ((unsigned char)value[cut] & 0xC0) == 0x80)
            cut--;
        // U+2026, the ellipsis, in UTF-8.
        snprintf(quoted, sizeof quoted, "%.*s\xE2\x80\xA6", cut, value);
    }
    show(format, quoted);
}

// Makes folder the data folder if its files pass the set-up's checks, else
// shows why not and goes back to the data on screen.  The checks read the
// files into the image buffers and the mesh store, so after a refusal the
// folder on screen is read again: its files passed before and are unchanged.
static bool use_data_folder(const char *folder)
{
    bool ok;
    if (chdir(folder) == 0) {
        ok = try_load_data_files();
    } else {
        snprintf(load_failure, sizeof load_failure, "cannot open %s: %s", folder, strerror(errno));
        ok = false;
    }
    if (ok) {
        snprintf(current_folder, sizeof current_folder, "%s", folder);
        return true;
    }
    char failure[sizeof load_failure];
    snprintf(failure, sizeof failure, "%s", load_failure);
    chdir(current_folder);
    try_load_data_files();
    show("%s", failure);
    return false;
}

// ?data=URL: the three files fetched into a folder of their own.  A file
// that cannot be fetched is simply missing there, so the checks name it.
static void use_data_from_url(const char *url)
{
    size_t length = strlen(url);
    const char *slash = length > 0 && url[length - 1] == '/' ? "" : "/";
    mkdir(FETCHED_FOLDER, 0755);
    for (const char *name : DATA_FILE_NAMES) {
        char from[DATA_FOLDER_SIZE + 64], to[128];
        snprintf(from, sizeof from, "%s%s%s", url, slash, name);
        snprintf(to, sizeof to, "%s/%s", FETCHED_FOLDER, name);
        web_fetch_file(from, to, bytes_read_of(name));
    }
    if (!use_data_folder(FETCHED_FOLDER))
        web_discard_folder(FETCHED_FOLDER);
}

static void read_page_options()
{
    char value[DATA_FOLDER_SIZE];
    if (web_page_option("frame", value, sizeof value)) {
        char *end = NULL;
        double clock = strtod(value, &end);
        if (value[0] != 0 && *end == 0 && std::isfinite(clock)) {
            still_clock = (float)clock;
            frame_clock = still_clock;
            web_settings.hold_still = true;
        } else {
            refuse_option("?frame=%s is not a clock value: the animation runs", value);
        }
    }
    if (web_page_option("fps", value, sizeof value)) {
        char *end = NULL;
        long rate = strtol(value, &end, 10);
        if (value[0] >= '0' && value[0] <= '9' && *end == 0 && rate >= 1 && rate <= 1000)
            web_settings.frames_per_second = (double)rate;
        else
            refuse_option("?fps=%s is not a frame rate from 1 to 1000: the animation runs uncapped",
                          value);
    }
    if (web_page_option("data", value, sizeof value))
        use_data_from_url(value);
}

// The three names, for the page's offer to save imported data.
static void data_file_names(char *names, int size)
{
    names[0] = 0;
    for (const char *name : DATA_FILE_NAMES)
        snprintf(names + strlen(names), size - strlen(names), "%s%s", names[0] ? " " : "", name);
}

// Between two frames: own data dropped onto the page replaces the data on
// screen; the checks have filled the mesh store, and the two textures take
// the new images.  A drop without any data file is a model: it goes to the
// importer, and the data it makes come back as a drop.
static void take_dropped_data()
{
    char folder[DATA_FOLDER_SIZE];
    if (!web_take_dropped_folder(folder, sizeof folder))
        return;
    char previous[DATA_FOLDER_SIZE];
    snprintf(previous, sizeof previous, "%s", current_folder);
    if (!data_folder_has_any(folder)) {
        web_import_model(folder);
    } else if (use_data_folder(folder)) {
        reload_scene_images();
        web_show_message("");
        char names[64];
        data_file_names(names, sizeof names);
        web_data_in_use(folder, names);
        if (strcmp(previous, DEFAULT_FOLDER) != 0)
            web_discard_folder(previous);
    } else {
        web_discard_folder(folder);
    }
}

// The page's await_frame: the platform's wait (which also follows a resize
// or a restored context), then the entry's work with the context current.
// The frame loop reaches it through the page's table, and it reaches the
// platform's through the platform's table: both calls are indirect, and
// Asyncify instruments only the indirect calls of the functions it is told
// of (cmake/web.cmake names this one, hence its C name).
extern "C" bool page_await_frame()
{
    if (web_platform.await_frame())
        return true;
    take_dropped_data();
    if (web_settings.hold_still)
        frame_clock = still_clock;
    return false;
}

int main()
{
    snprintf(current_folder, sizeof current_folder, "%s", DEFAULT_FOLDER);
    chdir(current_folder);
    for (const char *name : DATA_FILE_NAMES)
        web_read_at_most(name, bytes_read_of(name));
    web_accept_drops();
    read_page_options();
    const Platform page = {web_platform.open_display, page_await_frame, web_platform.hide_cursor,
                           web_platform.present};
    run_animation(page);
    return 0;
}

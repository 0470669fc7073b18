// The web platform (platform_web.cpp) and what it offers the page's entry
// (src/frontends/web.cpp): its settings, with the hook through which the
// entry runs its own policy between frames, the page's options, its one
// message line, and files fetched or dropped into the in-memory file system.
#ifndef SHELLWAVE_PLATFORM_WEB_H
#define SHELLWAVE_PLATFORM_WEB_H

#include "src/display/platform.h"

struct WebSettings {
    // With hold_still set, the loop composes a frame only when the picture
    // may have changed (the first frame, a resize, a restored context, a
    // drop); between those it waits.  Without it, one frame per animation
    // frame of the browser.
    bool hold_still;
    // The entry's work between two frames, run at each poll with the
    // context current, after the platform has followed a resize or a
    // restored context (NULL: none).  True ends the loop.  It is called
    // through a pointer, so it must not wait on the browser (see the
    // Asyncify settings of the web build).
    bool (*between_frames)();
};
extern WebSettings web_settings;

extern const Platform web_platform;

// The largest device pixel ratio the drawing buffer follows: on a screen of
// ratio 3 the canvas has twice, not three times, its CSS size in pixels.
const double WEB_MAX_PIXEL_RATIO = 2.0;

// The value of ?name=value in the page's address, copied into value (cut to
// size - 1 bytes); false if the address has no such parameter.
bool web_page_option(const char *name, char *value, int size);

// Shows one line at the foot of the page (an empty line hides it).
void web_show_message(const char *line);

// Fetches url (relative to the page) into the file path, giving the
// browser its event loop back until the answer is in.  False, with no file
// written, if the request fails or is not answered with success (a page
// opened from file:// can fetch nothing).
bool web_fetch_file(const char *url, const char *path);

// Files dropped onto the page land in a new folder of their own, under the
// names they had.  Gives that folder's path once per drop; false if nothing
// was dropped since the last call.
bool web_take_dropped_folder(char *folder, int size);

// Removes a folder made by a drop or a fetch, with everything in it.
void web_discard_folder(const char *folder);

// Starts the import of the model among the files of a dropped folder (then
// removed) by the page's importer, in a worker while the animation goes on;
// the importer's lines show at the foot of the page.  When it has worked,
// the folder of the three data files it wrote comes as a drop does
// (web_take_dropped_folder).  A new import ends one under way.
void web_import_model(const char *folder);

// The data of folder are on screen now: if an import made them, the page
// says so and offers the named files (names separated by spaces) for
// saving; otherwise it offers nothing.
void web_data_in_use(const char *folder, const char *names);

#endif

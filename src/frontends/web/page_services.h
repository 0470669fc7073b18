// The page's services to its entry (web.cpp), defined in JavaScript
// (page_services.js, an Emscripten library): the address's options, the
// message line, fetched files, dropped files and the model importer.
#ifndef SHELLWAVE_PAGE_SERVICES_H
#define SHELLWAVE_PAGE_SERVICES_H

extern "C" {

// The value of ?name=value in the page's address, copied into value (cut to
// size - 1 bytes); 1 if the address has such a parameter, else 0.
int web_page_option(const char *name, char *value, int size);

// Shows one line at the foot of the page (an empty line hides it).
void web_show_message(const char *line);

// Fetches url (relative to the page) into the file path, giving the
// browser its event loop back until the answer is in; only the first
// max_bytes of the answer are read (the rest is never transferred).  0,
// with no file written, if the request fails or is not answered with
// success (a page opened from file:// can fetch nothing); else 1.
int web_fetch_file(const char *url, const char *path, int max_bytes);

// From now on files dropped onto the page land in a new folder of their own
// each drop, under the names they had, and the platform is asked for a
// frame.
void web_accept_drops();

// A dropped file called name is read only up to max_bytes.  Dropped files
// of names never given here are not read at all: they stay with the drop's
// folder, unread, for the importer (web_import_model).
void web_read_at_most(const char *name, int max_bytes);

// Gives the path of the folder of the last drop once (cut to size - 1
// bytes); 0 if nothing was dropped since the last call, else 1.
int web_take_dropped_folder(char *folder, int size);

// Removes a folder made by a drop or a fetch, with everything in it.
void web_discard_folder(const char *folder);

// Starts the import of the model among the unread files of a dropped folder
// (then removed) by the page's importer, in a worker while the animation
// goes on; the importer's lines show at the foot of the page.  When it has
// worked, the folder of the three data files it wrote comes as a drop does
// (web_take_dropped_folder).  A new import ends one under way.
void web_import_model(const char *folder);

// The data of folder are on screen now: if an import made them, the page
// says so and offers the named files (names separated by spaces) for
// saving; otherwise it offers nothing.
void web_data_in_use(const char *folder, const char *names);
}

#endif

// The web platform (Emscripten): the page's full-window canvas and its WebGL
// context, the device pixel ratio and resizes, full screen on a click or F,
// the cursor, files dropped onto the page and models imported from them, a
// lost and restored context, and presentation paced by the browser's
// animation frames, paused and capped as Module.playback says
// (src/frontends/web/hosts.js).
//
// The frame loop (frame_loop.cpp) is the same as everywhere: presentation
// hands the browser its event loop back until the next animation frame
// (Asyncify unwinds the loop's stack and winds it up again), and the browser
// shows the frame the loop has just composed.  Everything the browser tells
// the page while the loop waits (resizes, drops, a lost or restored context)
// only sets flags in JavaScript; the loop acts on them at its next poll, with
// the context current, between two frames.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>

#include "src/display/pacing.h"
#include "src/display/platform_web.h"
#include "src/display/webgl/gl11.h"

WebSettings web_settings;

static EMSCRIPTEN_WEBGL_CONTEXT_HANDLE web_context;

// The JavaScript below is kept out of the formatter, which would break it.
// clang-format off
// Removes a folder of the in-memory file system with the files in it (from
// C with a pointer, from the listeners below with a string).
EM_JS(void, discard_folder, (const char *folder), {
    var path = typeof folder == "string" ? folder : UTF8ToString(folder);
    if (Module.page && Module.page.unread)
        delete Module.page.unread[path];
    try {
        FS.readdir(path).forEach(function(name) {
            if (name != "." && name != "..")
                FS.unlink(path + "/" + name);
        });
        FS.rmdir(path);
    } catch (error) {
    }
});

// The page's listeners, installed once the context exists.  Their state is
// kept on Module.page:
//   resized    the canvas must follow the window (or the pixel ratio)
//   restored   the context was lost and is back: every GL object is gone
//   dropped    folder of the files dropped last, not yet taken
//   wake       resolves the loop's wait for a change, when it waits
//   presented  frames presented so far (for the tests and the benchmark)
//   imported   the message line of each folder an import made, by folder
//   readLimit  by file name: how much of a dropped file of that name is read
//   unread     by folder: the dropped files of other names, still unread
//              File objects ([{name, file}]) for the importer
// A click, a tap or F asks for full screen (F again leaves it), Escape
// leaves it; the browser allows full screen only from such a gesture.
EM_JS(void, install_page_listeners, (), {
    var page = Module.page = Object.assign(Module.page || {}, {resized: true, restored: false, dropped: "", drops: 0,
                              wake: null, presented: 0, imported: {}, unread: {}});
    page.readLimit = page.readLimit || {};
    var canvas = Module.canvas;
    function changed() {
        if (page.wake) {
            var wake = page.wake;
            page.wake = null;
            wake();
        }
    }
    page.changed = changed;
    // A pause ends or a cap changes: the loop's wait ends.
    Module.playback.changed = function() {
        if (page.resume) {
            var resume = page.resume;
            page.resume = null;
            resume();
        }
    };
    function toggleFullScreen() {
        if (document.fullscreenElement)
            document.exitFullscreen();
        else if (document.documentElement.requestFullscreen)
            document.documentElement.requestFullscreen().catch(function() {});
    }
    window.addEventListener("resize", function() { page.resized = true; changed(); });
    canvas.addEventListener("click", function() {
        if (!document.fullscreenElement)
            toggleFullScreen();
    });
    // One tap is the click of a touch screen: full screen at once, and no
    // click after it (which some phones send late or not at all).
    canvas.addEventListener("touchend", function(event) {
        if (event.changedTouches.length == 1 && event.touches.length == 0 && !document.fullscreenElement) {
            event.preventDefault();
            toggleFullScreen();
        }
    });
    window.addEventListener("keydown", function(event) {
        if (event.key == "f" || event.key == "F") {
            toggleFullScreen();
            event.preventDefault();
        } else if (event.key == "Escape" && document.fullscreenElement) {
            document.exitFullscreen();
        }
    });
    // Without this the browser would give up the lost context for good.
    canvas.addEventListener("webglcontextlost", function(event) { event.preventDefault(); });
    canvas.addEventListener("webglcontextrestored", function() {
        page.restored = true;
        changed();
    });
    // Dropped files: each drop gets a folder of its own in the in-memory
    // file system, holding the files of the names in readLimit under their
    // own names, each cut to its limit (the loaders read no more, so a huge
    // file costs no memory); the others stay unread for the importer.
    // Web.cpp decides whether they are data files or a model.
    window.addEventListener("dragover", function(event) { event.preventDefault(); });
    window.addEventListener("drop", function(event) {
        event.preventDefault();
        // A new drop ends an import under way, and a drop still being read
        // is dropped when it is: what the user drops last wins.
        Module.modelImport.stop();
        var files = Array.prototype.slice.call(event.dataTransfer ? event.dataTransfer.files : []);
        files = files.filter(function(file) {
            return file.name && file.name.indexOf("/") < 0 && file.name != "." && file.name != "..";
        });
        var number = ++page.drops;
        var folder = "/dropped-" + number;
        Promise.all(files.map(function(file) {
            if (!page.readLimit.hasOwnProperty(file.name))
                return null;
            return file.slice(0, page.readLimit[file.name]).arrayBuffer();
        })).then(function(read) {
            if (number != page.drops)
                return;
            FS.mkdir(folder);
            var unread = [];
            files.forEach(function(file, i) {
                if (read[i])
                    FS.writeFile(folder + "/" + file.name, new Uint8Array(read[i]), {canOwn: true});
                else
                    unread.push({name: file.name, file: file});
            });
            page.unread[folder] = unread;
            if (page.dropped)
                discard_folder(page.dropped);
            page.dropped = folder;
            changed();
        }, function(error) {
            if (number == page.drops)
                Module.showMessage("cannot read the dropped files: " + error);
        });
    });
});

// The drawing buffer's size for the canvas's CSS size and the pixel ratio,
// the ratio held at most at limit; written to size[0] and size[1].  The
// canvas is given that size at once.
EM_JS(void, fit_canvas, (double limit, int *size), {
    var canvas = Module.canvas;
    var ratio = Math.min(window.devicePixelRatio || 1, limit);
    var rect = canvas.getBoundingClientRect();
    var width = Math.max(1, Math.round(rect.width * ratio));
    var height = Math.max(1, Math.round(rect.height * ratio));
    if (canvas.width != width || canvas.height != height) {
        canvas.width = width;
        canvas.height = height;
    }
    HEAP32[size >> 2] = width;
    HEAP32[(size >> 2) + 1] = height;
});

// One flag of Module.page read and lowered.
EM_JS(int, take_page_flag, (const char *name), {
    var key = UTF8ToString(name);
    var set = Module.page[key];
    Module.page[key] = false;
    return set ? 1 : 0;
});

// Dropped folders without data files go to the importer (src/frontends/
// web/import.js); the folder it fills arrives as a drop.
EM_JS(void, import_dropped_model, (const char *folder), {
    var page = Module.page;
    var from = UTF8ToString(folder);
    Module.modelImport.start(from, Module.showMessage, function(into, model, summary) {
        page.imported[into] = model + " imported" + (summary ? ": " + summary : "");
        if (page.dropped)
            discard_folder(page.dropped);
        page.dropped = into;
        page.changed();
    });
    discard_folder(from);
});

EM_JS(void, offer_page_data, (const char *folder, const char *names), {
    var page = Module.page, at = UTF8ToString(folder);
    var line = page.imported[at];
    if (line) {
        Module.showMessage(line);
        Module.modelImport.offer(at, UTF8ToString(names).split(" "));
    } else {
        Module.modelImport.offer(at, []);
    }
});

EM_JS(void, show_page_message, (const char *line), { Module.showMessage(UTF8ToString(line)); });

EM_JS(void, hide_cursor_in_full_screen, (), {
    var cursor = document.fullscreenElement ? "none" : "";
    var style = document.documentElement.style;
    if (style.cursor != cursor)
        style.cursor = cursor;
});

EM_JS(int, copy_page_option, (const char *name, char *value, int size), {
    var found = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (found === null)
        return 0;
    stringToUTF8(found, value, size);
    return 1;
});

EM_JS(int, copy_dropped_folder, (char *folder, int size), {
    var dropped = Module.page.dropped;
    if (!dropped)
        return 0;
    Module.page.dropped = "";
    stringToUTF8(dropped, folder, size);
    return 1;
});


// The waits: until the browser's next animation frame, and until something
// that may change the picture has happened.
EM_ASYNC_JS(void, wait_for_animation_frame, (), {
    Module.page.presented++;
    await new Promise(function(resolve) { requestAnimationFrame(function() { resolve(); }); });
});

EM_JS(int, playback_paused, (), { return Module.playback.paused() ? 1 : 0; });

// While Module.playback says paused, until it says play.
EM_ASYNC_JS(void, wait_while_paused, (), {
    var page = Module.page;
    while (Module.playback.paused())
        await new Promise(function(resolve) { page.resume = resolve; });
});

// Until the time due (performance.now() milliseconds).  A pause that comes
// meanwhile takes hold at the next poll.
EM_ASYNC_JS(void, wait_until, (double due), {
    var left = due - performance.now();
    if (left > 0)
        await new Promise(function(resolve) { setTimeout(resolve, left); });
});

EM_JS(double, frame_rate_cap, (), { return Module.playback.cap(); });

EM_JS(void, set_frame_rate_cap, (double frames_per_second), {
    Module.playback.setCap("address", frames_per_second);
});

EM_JS(void, set_read_limit, (const char *name, int bytes), {
    Module.page = Module.page || {};
    Module.page.readLimit = Module.page.readLimit || {};
    Module.page.readLimit[UTF8ToString(name)] = bytes;
});

EM_ASYNC_JS(void, wait_for_page_change, (), {
    var page = Module.page;
    if (!page.resized && !page.restored && !page.dropped)
        await new Promise(function(resolve) { page.wake = resolve; });
    await new Promise(function(resolve) { requestAnimationFrame(function() { resolve(); }); });
});

// The answer's body is read as it comes, and only up to limit bytes: the
// rest is never fetched (a huge file costs neither time nor memory).
EM_ASYNC_JS(int, fetch_into_file, (const char *url, const char *path, int limit), {
    var from = UTF8ToString(url), to = UTF8ToString(path);
    try {
        var response = await fetch(from);
        if (!response.ok)
            return 0;
        var bytes = new Uint8Array(limit), length = 0;
        if (response.body && response.body.getReader) {
            var reader = response.body.getReader();
            while (length < limit) {
                var part = await reader.read();
                if (part.done)
                    break;
                var take = Math.min(part.value.length, limit - length);
                bytes.set(part.value.subarray(0, take), length);
                length += take;
            }
            reader.cancel().catch(function() {});
        } else {
            var whole = new Uint8Array(await response.arrayBuffer());
            length = Math.min(whole.length, limit);
            bytes.set(whole.subarray(0, length));
        }
        FS.mkdirTree(to.substring(0, to.lastIndexOf("/")) || "/");
        FS.writeFile(to, bytes.subarray(0, length));
        return 1;
    } catch (error) {
        return 0;
    }
});
// clang-format on

static void follow_canvas_size()
{
    int size[2];
    fit_canvas(WEB_MAX_PIXEL_RATIO, size);
    webgl_layer_viewport(size[0], size[1]);
}

// The context: no destination alpha (the canvas is opaque), a depth buffer,
// no stencil and no multisampling, as the desktop's pixel format asks; the
// browser may clear the buffer after it has shown it, since every frame
// begins with a clear.
static void open_display()
{
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    web_context = emscripten_webgl_create_context("#canvas", &attributes);
    if (web_context <= 0) {
        web_show_message("shellwave needs WebGL, and this browser offers none here.");
        exit(1);
    }
    emscripten_webgl_make_context_current(web_context);
    install_page_listeners();
    set_frame_rate_cap(web_settings.frames_per_second);
    // The first poll finds the resize flag raised and so composes the first
    // frame even when holding still.
    int size[2];
    fit_canvas(WEB_MAX_PIXEL_RATIO, size);
    webgl_layer_init(size[0], size[1]);
}

static bool await_frame()
{
    // Paused: no frame is composed or presented, and the clock holds.  The
    // wait is entered only when paused, so a playing frame costs no unwind.
    if (playback_paused())
        wait_while_paused();
    if (web_settings.hold_still)
        wait_for_page_change();
    if (take_page_flag("restored"))
        webgl_layer_restore();
    if (take_page_flag("resized"))
        follow_canvas_size();
    return web_settings.between_frames != NULL && web_settings.between_frames();
}

static void hide_cursor()
{
    hide_cursor_in_full_screen();
}

// The browser shows the frame once the page gives it its event loop back,
// which it does until the next animation frame.
// With a frame-rate cap, the next frame is composed once it is due
// (pacing_next_due).  Times in microseconds.
static long long next_due;

static void present()
{
    wait_for_animation_frame();
    double cap = frame_rate_cap();
    if (cap > 0) {
        long long now = (long long)(emscripten_get_now() * 1000.0);
        next_due = pacing_next_due(next_due, now, (long long)(1e6 / cap));
        if (next_due > now)
            wait_until(next_due / 1000.0);
    }
}

const Platform web_platform = {open_display, await_frame, hide_cursor, present};

bool web_page_option(const char *name, char *value, int size)
{
    return copy_page_option(name, value, size) != 0;
}

void web_show_message(const char *line)
{
    show_page_message(line);
}

bool web_fetch_file(const char *url, const char *path, int max_bytes)
{
    return fetch_into_file(url, path, max_bytes) != 0;
}

void web_read_at_most(const char *name, int max_bytes)
{
    set_read_limit(name, max_bytes);
}

bool web_take_dropped_folder(char *folder, int size)
{
    return copy_dropped_folder(folder, size) != 0;
}

void web_discard_folder(const char *folder)
{
    discard_folder(folder);
}

void web_import_model(const char *folder)
{
    import_dropped_model(folder);
}

void web_data_in_use(const char *folder, const char *names)
{
    offer_page_data(folder, names);
}

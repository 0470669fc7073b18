// The web platform (Emscripten): the page's full-window canvas and its WebGL
// context, the device pixel ratio and resizes, full screen on a click or F,
// the cursor, files dropped onto the page and models imported from them, a
// lost and restored context, and presentation paced by the browser's
// animation frames.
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
// A click or F asks for full screen (F again leaves it), Escape leaves it;
// the browser allows full screen only from such a gesture.
EM_JS(void, install_page_listeners, (), {
    var page = Module.page = {resized: true, restored: false, dropped: "", drops: 0, wake: null, presented: 0,
                              imported: {}};
    var canvas = Module.canvas;
    function changed() {
        if (page.wake) {
            var wake = page.wake;
            page.wake = null;
            wake();
        }
    }
    page.changed = changed;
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
    // file system, holding the files under their own names.  Web.cpp decides
    // whether they are data files or a model for the importer.
    window.addEventListener("dragover", function(event) { event.preventDefault(); });
    window.addEventListener("drop", function(event) {
        event.preventDefault();
        // A new drop ends an import under way: what the user drops last wins.
        Module.modelImport.stop();
        var files = Array.prototype.slice.call(event.dataTransfer ? event.dataTransfer.files : []);
        var folder = "/dropped-" + (++page.drops);
        Promise.all(files.map(function(file) {
            return file.arrayBuffer().then(function(bytes) { return [file.name, new Uint8Array(bytes)]; });
        })).then(function(read) {
            FS.mkdir(folder);
            read.forEach(function(entry) {
                if (entry[0] && entry[0].indexOf("/") < 0 && entry[0] != "." && entry[0] != "..")
                    FS.writeFile(folder + "/" + entry[0], entry[1]);
            });
            if (page.dropped)
                discard_folder(page.dropped);
            page.dropped = folder;
            changed();
        }, function(error) {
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

EM_ASYNC_JS(void, wait_for_page_change, (), {
    var page = Module.page;
    if (!page.resized && !page.restored && !page.dropped)
        await new Promise(function(resolve) { page.wake = resolve; });
    await new Promise(function(resolve) { requestAnimationFrame(function() { resolve(); }); });
});

EM_ASYNC_JS(int, fetch_into_file, (const char *url, const char *path), {
    var from = UTF8ToString(url), to = UTF8ToString(path);
    try {
        var response = await fetch(from);
        if (!response.ok)
            return 0;
        var bytes = new Uint8Array(await response.arrayBuffer());
        FS.mkdirTree(to.substring(0, to.lastIndexOf("/")) || "/");
        FS.writeFile(to, bytes);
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
    // The first poll finds the resize flag raised and so composes the first
    // frame even when holding still.
    int size[2];
    fit_canvas(WEB_MAX_PIXEL_RATIO, size);
    webgl_layer_init(size[0], size[1]);
}

static bool poll_stop()
{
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
static void present()
{
    wait_for_animation_frame();
}

const Platform web_platform = {open_display, poll_stop, hide_cursor, present};

bool web_page_option(const char *name, char *value, int size)
{
    return copy_page_option(name, value, size) != 0;
}

void web_show_message(const char *line)
{
    show_page_message(line);
}

bool web_fetch_file(const char *url, const char *path)
{
    return fetch_into_file(url, path) != 0;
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

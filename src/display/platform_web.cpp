// The web platform (Emscripten): the page's full-window canvas and its WebGL
// context, the device pixel ratio and resizes, full screen on a click or F,
// the cursor, a lost and restored context, and presentation paced by the
// browser's animation frames, paused and capped as Module.playback says
// (src/frontends/web/hosts.js).  The page's data (its address's options, its
// message line, fetched and dropped files) are its entry's
// (src/frontends/web/page_services.js).
//
// The frame loop (frame_loop.cpp) is the same as everywhere: presentation
// hands the browser its event loop back until the next animation frame
// (Asyncify unwinds the loop's stack and winds it up again), and the browser
// shows the frame the loop has just composed.  Everything the browser tells
// the page while the loop waits (resizes, a lost or restored context, a
// frame asked for) only sets flags in JavaScript; the loop acts on them at
// its next poll, with the context current, between two frames.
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
// The page's listeners, installed once the context exists.  Their state is
// kept on Module.page:
//   resized    the canvas must follow the window (or the pixel ratio)
//   restored   the context was lost and is back: every GL object is gone
//   asked      a frame is asked for (redraw()): the entry's data changed
//   wake       resolves the loop's wait for a change, when it waits
//   resume     resolves the loop's wait while paused, when it waits
//   presented  frames presented so far (for the tests and the benchmark)
// A click, a tap or F asks for full screen (F again leaves it), Escape
// leaves it; the browser allows full screen only from such a gesture.
EM_JS(void, install_page_listeners, (), {
    var page = Module.page = {resized: true, restored: false, asked: false, wake: null, resume: null, presented: 0};
    var canvas = Module.canvas;
    function changed() {
        if (page.wake) {
            var wake = page.wake;
            page.wake = null;
            wake();
        }
    }
    // What the page's entry calls when the picture may have changed: a
    // frame even while holding still.
    page.redraw = function() {
        page.asked = true;
        changed();
    };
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

EM_JS(void, hide_cursor_in_full_screen, (), {
    var cursor = document.fullscreenElement ? "none" : "";
    var style = document.documentElement.style;
    if (style.cursor != cursor)
        style.cursor = cursor;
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

EM_ASYNC_JS(void, wait_for_page_change, (), {
    var page = Module.page;
    if (!page.resized && !page.restored && !page.asked)
        await new Promise(function(resolve) { page.wake = resolve; });
    await new Promise(function(resolve) { requestAnimationFrame(function() { resolve(); }); });
});

// clang-format on

static void follow_canvas_size()
{
    int size[2];
    fit_canvas(WEB_MAX_PIXEL_RATIO, size);
    webgl::layer_viewport(size[0], size[1]);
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
        // The page shows the error stream on its message line.
        fprintf(stderr, "shellwave needs WebGL, and this browser offers none here.\n");
        exit(1);
    }
    emscripten_webgl_make_context_current(web_context);
    install_page_listeners();
    set_frame_rate_cap(web_settings.frames_per_second);
    // The first poll finds the resize flag raised and so composes the first
    // frame even when holding still.
    int size[2];
    fit_canvas(WEB_MAX_PIXEL_RATIO, size);
    webgl::layer_init(size[0], size[1]);
}

static bool await_frame()
{
    // Paused: no frame is composed or presented, and the clock holds.  The
    // wait is entered only when paused, so a playing frame costs no unwind.
    if (playback_paused())
        wait_while_paused();
    if (web_settings.hold_still)
        wait_for_page_change();
    take_page_flag("asked");
    if (take_page_flag("restored"))
        webgl::layer_restore();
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

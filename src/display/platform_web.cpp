// The web platform (Emscripten): the page's full-window canvas and its WebGL
// context, the device pixel ratio and resizes, full screen on a click or F,
// the cursor, a lost and restored context, and presentation paced by the
// browser's animation frames, paused and capped as Module.playback says
// (src/frontends/web/hosts.js).  The page's data (its address's options, its
// message line, fetched and dropped files) are its entry's
// (src/frontends/web/page_services.js).
//
// The frame loop (frame_loop.cpp) is the same as everywhere: await_frame
// hands the browser its event loop back until the next frame is due
// (Asyncify unwinds the loop's stack and winds it up again), and meanwhile
// the browser shows the frame the loop composed last; present only counts
// the frame.  Everything the browser tells the page while the loop waits
// (resizes, a lost or restored context, a frame asked for, a pause, a cap)
// only sets flags in JavaScript and ends the wait; await_frame acts on them,
// with the context current, before the next frame.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>

#include "src/display/pacer.h"
#include "src/display/platform_web.h"
#include "src/display/webgl/gl11.h"

WebSettings web_settings;

// The JavaScript below is kept out of the formatter, which would break it.
// clang-format off
// The page's listeners, installed once the context exists.  Their state is
// kept on Module.page:
//   resized    the canvas must follow the window (or the pixel ratio)
//   restored   the context was lost and is back: every GL object is gone
//   asked      a frame is asked for (redraw()): the entry's data changed
//   wake       resolves the loop's wait for a change, when it waits
//   presented  frames presented so far (for the tests and the benchmark)
// A click, a tap or F asks for full screen (F again leaves it), Escape
// leaves it; the browser allows full screen only from such a gesture.
EM_JS(void, install_page_listeners, (), {
    var page = Module.page = {resized: true, restored: false, asked: false, wake: null, presented: 0};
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
    // A pause begins or ends, or a cap changes: the loop's wait ends.
    Module.playback.changed = changed;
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

EM_JS(int, playback_paused, (), { return Module.playback.paused() ? 1 : 0; });

EM_JS(double, frame_rate_cap, (), { return Module.playback.cap(); });

EM_JS(void, set_frame_rate_cap, (double frames_per_second), {
    Module.playback.setCap("address", frames_per_second);
});

// Whether the picture may have changed since the flags were last taken.
EM_JS(int, page_changed, (), {
    var page = Module.page;
    return page.resized || page.restored || page.asked ? 1 : 0;
});

EM_JS(void, count_presentation, (), { Module.page.presented++; });

// The waits.  Each gives the browser its event loop back, and with it the
// browser shows the frame composed last.
// Until the browser's next animation frame.
EM_ASYNC_JS(void, wait_for_animation_frame, (), {
    await new Promise(function(resolve) { requestAnimationFrame(function() { resolve(); }); });
});

// Until the page changes (a resize, a restored context, a frame asked for)
// or the playback does (a pause begins or ends, a cap changes), or, when
// until is not 0, until that time (performance.now() milliseconds),
// whichever comes first.
EM_ASYNC_JS(void, wait_for_change, (double until), {
    var page = Module.page;
    await new Promise(function(resolve) {
        var timer = until > 0 ? setTimeout(function() { page.wake = null; resolve(); }, until - performance.now()) : 0;
        page.wake = function() { clearTimeout(timer); resolve(); };
    });
});

// clang-format on

// The platform's state.
struct WebState {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context;
    // The frame-rate cap's pacer, started anew for each cap (frames a
    // second, 0 for none).
    Pacer pacer;
    double cap;
    unsigned long presented;
};
static WebState web;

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
    web.context = emscripten_webgl_create_context("#canvas", &attributes);
    if (web.context <= 0) {
        // The page shows the error stream on its message line.
        fprintf(stderr, "shellwave needs WebGL, and this browser offers none here.\n");
        exit(1);
    }
    emscripten_webgl_make_context_current(web.context);
    install_page_listeners();
    set_frame_rate_cap(web_settings.frames_per_second);
    pacer_start(&web.pacer, 0);
    int size[2];
    fit_canvas(WEB_MAX_PIXEL_RATIO, size);
    webgl::layer_init(size[0], size[1]);
}

// A cap that differs from the pacer's starts the pacer anew: the next frame
// may come at once, and the timeline starts at its presentation.
static void follow_cap()
{
    double cap = frame_rate_cap();
    if (cap != web.cap) {
        web.cap = cap;
        pacer_start(&web.pacer, pacer_period_of_rate(cap));
    }
}

// After the first frame (which is composed and shown whatever comes, so
// that a pause or a still picture never holds a black page): paused, no
// frame is composed or presented and the clock holds; holding still, a
// frame only when the picture may have changed.  With a cap, not before the
// pacer's due time.  Each of those waits ends at any change, so a pause, a
// cap or a change of either takes hold at once.  Then the browser's next
// animation frame, in which the frame is composed (unless a pause came
// meanwhile); the flags raised since the last frame are taken in with the
// context current.  The page's loop never ends of itself.
static bool held()
{
    if (web.presented == 0)
        return false;
    return playback_paused() || (web_settings.hold_still && !page_changed());
}

static bool await_frame()
{
    for (;;) {
        follow_cap();
        long long now = pacer_now_ns();
        long long due = pacer_due(&web.pacer, now);
        if (held()) {
            wait_for_change(0);
        } else if (due > now) {
            wait_for_change((double)due / 1e6);
        } else {
            wait_for_animation_frame();
            if (!held())
                break;
        }
    }
    take_page_flag("asked");
    if (take_page_flag("restored"))
        webgl::layer_restore();
    if (take_page_flag("resized"))
        follow_canvas_size();
    return false;
}

static void hide_cursor()
{
    hide_cursor_in_full_screen();
}

// The browser shows the frame when the page next gives it its event loop
// back, in await_frame.
static void present()
{
    count_presentation();
    web.presented++;
    pacer_presented(&web.pacer, pacer_now_ns());
}

const Platform web_platform = {open_display, await_frame, hide_cursor, present};

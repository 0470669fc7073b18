// The XScreenSaver hack's platform over Xlib and GLX: the drawing target
// and its context, its events and stop conditions, and presentation.  The
// hack's entry (src/frontends/xscreensaver.cpp) chooses the target and paces
// the frames through xlib_settings (platform_xlib.h).
//
// It draws into the window named by the XSCREENSAVER_WINDOW environment
// variable (how XScreenSaver, and lockers that host its hacks, hand over
// their window), else the window of -window-id, else with -root the virtual
// root, else a normal resizable window of its own.  The GLX context uses the
// target window's own visual, and the viewport follows the window's size.
// The loop ends when the target window is destroyed, when the X connection
// is lost (at once), on the front-end's request (a signal), and (own window
// only) on a close request, Escape or q.
//
// All state is fixed and static; nothing here allocates.  The lists that
// Xlib and GLX return (children, frame buffer configurations) are theirs and
// are handed back with XFree at once.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "src/display/pacer.h"
#include "src/display/platform_xlib.h"
#include "src/display/stop_request.h"

// The front-end's choices (platform_xlib.h).
XlibSettings xlib_settings;

// The platform's state: the display, the drawing target, why the loop is to
// end besides a stop request (set by the X error handler and the event
// processing), and the pacer.
static struct {
    Display *display;
    Window target;
    bool own_window;
    int width, height;
    Atom wm_protocols, wm_delete_window;
    int glx_error_base;
    bool window_gone;
    bool close_requested;
    Pacer pacer;
} xs;
// GLX's protocol error numbers for a drawable or window that is no more.
static const int GLX_BAD_DRAWABLE_ERROR = 2;
static const int GLX_BAD_WINDOW_ERROR = 12;

static void fail(const char *what)
{
    fprintf(stderr, "shellwave-saver: %s\n", what);
    exit(1);
}

// A saver must never keep the screen: once its X connection is gone there
// is nothing left to draw on, so it ends here and now.  Xlib does not allow
// this handler to return, and exit's handlers could call into Xlib again,
// hence write and _exit.
static int on_io_error(Display *)
{
    static const char message[] = "shellwave-saver: lost the X connection\n";
    ssize_t written = write(2, message, sizeof message - 1);
    (void)written;
    _exit(1);
}

// Requests on a window that has been destroyed fail with BadWindow or
// BadDrawable (GLX's swap among them); that ends the loop.  Other errors are
// reported and otherwise ignored, where Xlib's default handler would end the
// process.
static int on_x_error(Display *display, XErrorEvent *error)
{
    int code = error->error_code;
    if (xs.target != 0 && error->resourceid == xs.target &&
        (code == BadWindow || code == BadDrawable ||
         code == xs.glx_error_base + GLX_BAD_DRAWABLE_ERROR ||
         code == xs.glx_error_base + GLX_BAD_WINDOW_ERROR)) {
        xs.window_gone = true;
        return 0;
    }
    char text[128];
    XGetErrorText(display, error->error_code, text, sizeof text);
    fprintf(stderr, "shellwave-saver: X error: %s (request %d.%d)\n", text, error->request_code,
            error->minor_code);
    return 0;
}

// ---- The drawing target ----

// A window id as XScreenSaver gives it: decimal or 0x hexadecimal.
static bool parse_window_id(const char *text, Window *window)
{
    if (text == NULL || *text == 0)
        return false;
    char *end = NULL;
    errno = 0;
    unsigned long value = strtoul(text, &end, 0);
    if (errno != 0 || *end != 0 || value == 0 || text[0] == '-')
        return false;
    *window = (Window)value;
    return true;
}

// The virtual root: window managers that draw their desktop in a window of
// their own mark it with the __SWM_VROOT property on a child of the root;
// the screen a hack is to cover is that window.  Without one it is the root.
static Window virtual_root()
{
    Window root = DefaultRootWindow(xs.display);
    Atom vroot = XInternAtom(xs.display, "__SWM_VROOT", False);
    Window found = root;
    Window root_return, parent_return;
    Window *children = NULL;
    unsigned int child_count = 0;
    if (XQueryTree(xs.display, root, &root_return, &parent_return, &children, &child_count)) {
        for (unsigned int i = 0; i < child_count && found == root; i++) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char *value = NULL;
            if (XGetWindowProperty(xs.display, children[i], vroot, 0, 1, False, XA_WINDOW, &type,
                                   &format, &items, &after, &value) == Success &&
                type == XA_WINDOW && format == 32 && items == 1 && value != NULL)
                found = *(Window *)value;
            if (value != NULL)
                XFree(value);
        }
        if (children != NULL)
            XFree(children);
    }
    return found;
}

static int config_attribute(GLXFBConfig config, int attribute)
{
    int value = 0;
    glXGetFBConfigAttrib(xs.display, config, attribute, &value);
    return value;
}

// The best frame buffer configuration for drawing to windows of the given
// visual (0: any visual, for a window of our own): RGBA on a window, double
// buffered if any is, then the deepest depth buffer up to 32 bits, then no
// stencil, no multisampling and no destination alpha, as the program asks.
static bool choose_config(VisualID visual, GLXFBConfig *chosen)
{
    int count = 0;
    GLXFBConfig *configs = glXGetFBConfigs(xs.display, DefaultScreen(xs.display), &count);
    long best_score = -1;
    for (int i = 0; i < count; i++) {
        GLXFBConfig config = configs[i];
        VisualID id = (VisualID)config_attribute(config, GLX_VISUAL_ID);
        if (id == 0 || (visual != 0 && id != visual))
            continue;
        if (!(config_attribute(config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) ||
            !(config_attribute(config, GLX_RENDER_TYPE) & GLX_RGBA_BIT))
            continue;
        int depth = config_attribute(config, GLX_DEPTH_SIZE);
        long score = (long)(config_attribute(config, GLX_DOUBLEBUFFER) ? 1 : 0) << 20;
        score |= (long)(depth > 32 ? 32 : depth) << 12;
        score |= (config_attribute(config, GLX_STENCIL_SIZE) == 0) << 3;
        score |= (config_attribute(config, GLX_SAMPLES) == 0) << 2;
        score |= (config_attribute(config, GLX_CONFIG_CAVEAT) != GLX_SLOW_CONFIG) << 1;
        if (visual == 0) {
            // A window of our own: an opaque visual of the screen's depth.
            score |= (config_attribute(config, GLX_ALPHA_SIZE) == 0) << 10;
            XVisualInfo *info = glXGetVisualFromFBConfig(xs.display, config);
            if (info != NULL) {
                score |= (info->depth == DefaultDepth(xs.display, DefaultScreen(xs.display))) << 11;
                XFree(info);
            }
        }
        if (score > best_score) {
            best_score = score;
            *chosen = config;
        }
    }
    if (configs != NULL)
        XFree(configs);
    return best_score >= 0;
}

static void open_own_window(GLXFBConfig config)
{
    XVisualInfo *info = glXGetVisualFromFBConfig(xs.display, config);
    if (info == NULL)
        fail("no visual for the OpenGL configuration");
    int screen = DefaultScreen(xs.display);
    Window root = RootWindow(xs.display, screen);
    const XlibGeometry &geometry = xlib_settings.geometry;
    int x = geometry.x, y = geometry.y;
    unsigned int width = geometry.width, height = geometry.height;
    int flags = geometry.flags;
    // The default size, on a screen smaller than that, is the screen's.
    if (!(flags & WidthValue) && width > (unsigned int)DisplayWidth(xs.display, screen))
        width = (unsigned int)DisplayWidth(xs.display, screen);
    if (!(flags & HeightValue) && height > (unsigned int)DisplayHeight(xs.display, screen))
        height = (unsigned int)DisplayHeight(xs.display, screen);
    if (flags & XNegative)
        x += DisplayWidth(xs.display, screen) - (int)width;
    if (flags & YNegative)
        y += DisplayHeight(xs.display, screen) - (int)height;

    XSetWindowAttributes attributes;
    memset(&attributes, 0, sizeof attributes);
    attributes.colormap = XCreateColormap(xs.display, root, info->visual, AllocNone);
    attributes.background_pixel = BlackPixel(xs.display, screen);
    attributes.border_pixel = 0;
    attributes.event_mask = StructureNotifyMask | KeyPressMask;
    xs.target = XCreateWindow(xs.display, root, x, y, width, height, 0, info->depth, InputOutput,
                              info->visual, CWColormap | CWBackPixel | CWBorderPixel | CWEventMask,
                              &attributes);
    XFree(info);

    XSizeHints hints;
    memset(&hints, 0, sizeof hints);
    hints.flags = PSize | ((flags & (XValue | YValue)) ? USPosition : 0) |
                  ((flags & (WidthValue | HeightValue)) ? USSize : 0);
    hints.x = x;
    hints.y = y;
    hints.width = (int)width;
    hints.height = (int)height;
    char name[] = "shellwave";
    char class_name[] = "Shellwave-saver";
    char instance[] = "shellwave-saver";
    XClassHint class_hint = {instance, class_name};
    XStoreName(xs.display, xs.target, name);
    XSetWMNormalHints(xs.display, xs.target, &hints);
    XSetClassHint(xs.display, xs.target, &class_hint);
    xs.wm_protocols = XInternAtom(xs.display, "WM_PROTOCOLS", False);
    xs.wm_delete_window = XInternAtom(xs.display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(xs.display, xs.target, &xs.wm_delete_window, 1);
    XMapWindow(xs.display, xs.target);
    xs.own_window = true;
}

static void open_display()
{
    xs.display = XOpenDisplay(xlib_settings.display_name);
    if (xs.display == NULL)
        fail("cannot open the display");
    XSetIOErrorHandler(on_io_error);
    XSetErrorHandler(on_x_error);
    int event_base = 0;
    if (!glXQueryExtension(xs.display, &xs.glx_error_base, &event_base))
        fail("the display has no GLX extension");

    // XScreenSaver's window first, as its own hacks take it.
    const char *saver_window = getenv("XSCREENSAVER_WINDOW");
    if (saver_window != NULL && *saver_window != 0) {
        if (!parse_window_id(saver_window, &xs.target))
            fail("XSCREENSAVER_WINDOW does not hold a window id");
    } else if (xlib_settings.window_id != 0) {
        xs.target = (Window)xlib_settings.window_id;
    } else if (xlib_settings.use_root) {
        xs.target = virtual_root();
    }

    GLXFBConfig config = NULL;
    if (xs.target != 0) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(xs.display, xs.target, &attributes) || xs.window_gone)
            fail("the window to draw into does not exist");
        // An input-only window has no pixels: every swap would fail, frame
        // after frame.
        if (attributes.c_class == InputOnly)
            fail("the window to draw into is an input-only window, which cannot be drawn into");
        if (!choose_config(XVisualIDFromVisual(attributes.visual), &config))
            fail("the window's visual offers no OpenGL configuration");
        // Only structure events: a window of someone else's keeps its own
        // event mask, and this adds ours (destruction, size) beside theirs.
        XSelectInput(xs.display, xs.target, StructureNotifyMask);
        xs.width = attributes.width;
        xs.height = attributes.height;
    } else {
        if (!choose_config(0, &config))
            fail("no OpenGL configuration for a window");
        open_own_window(config);
        XWindowAttributes attributes;
        XGetWindowAttributes(xs.display, xs.target, &attributes);
        xs.width = attributes.width;
        xs.height = attributes.height;
    }

    GLXContext context = glXCreateNewContext(xs.display, config, GLX_RGBA_TYPE, NULL, True);
    if (context == NULL)
        fail("cannot create an OpenGL context");
    if (!glXMakeCurrent(xs.display, xs.target, context) || xs.window_gone)
        fail("cannot make the OpenGL context current on the window");
    glViewport(0, 0, xs.width, xs.height);
    pacer_start(&xs.pacer, xlib_settings.frame_period_ns);
}

// ---- Events, stop conditions and waits ----

static void process_events()
{
    while (XPending(xs.display) > 0) {
        XEvent event;
        XNextEvent(xs.display, &event);
        switch (event.type) {
        case DestroyNotify:
            if (event.xdestroywindow.window == xs.target)
                xs.window_gone = true;
            break;
        case ConfigureNotify:
            if (event.xconfigure.window == xs.target &&
                (event.xconfigure.width != xs.width || event.xconfigure.height != xs.height)) {
                xs.width = event.xconfigure.width;
                xs.height = event.xconfigure.height;
                glViewport(0, 0, xs.width, xs.height);
            }
            break;
        case ClientMessage:
            if (xs.own_window && event.xclient.message_type == xs.wm_protocols &&
                (Atom)event.xclient.data.l[0] == xs.wm_delete_window)
                xs.close_requested = true;
            break;
        case KeyPress:
            if (xs.own_window) {
                char text[8];
                KeySym key = NoSymbol;
                int length = XLookupString(&event.xkey, text, sizeof text, &key, NULL);
                if (key == XK_Escape ||
                    (length == 1 && (text[0] == 'q' || text[0] == 'Q' || text[0] == 3)))
                    xs.close_requested = true;
            }
            break;
        default:
            break;
        }
    }
}

static bool stop_wanted()
{
    return stop_requested() || xs.window_gone || xs.close_requested;
}

// Waits on the X connection until the next frame is due, handling its
// events as they come (a destroyed window, a lost connection); a stop
// request ends the wait at once, through the stop pipe.
static void wait_until_due()
{
    for (;;) {
        process_events();
        if (stop_wanted())
            return;
        long long now = pacer_now_ns();
        long long remaining = pacer_due(&xs.pacer, now) - now;
        if (remaining <= 0)
            return;
        struct pollfd fds[2] = {{ConnectionNumber(xs.display), POLLIN, 0},
                                {stop_wake_fd(), POLLIN, 0}};
        struct timespec wait;
        wait.tv_sec = (time_t)(remaining / PACER_SECOND_NS);
        wait.tv_nsec = (long)(remaining % PACER_SECOND_NS);
        if (ppoll(fds, fds[1].fd >= 0 ? 2 : 1, &wait, NULL) > 0 && (fds[1].revents & POLLIN))
            drain_wake();
    }
}

static bool await_frame()
{
    wait_until_due();
    return stop_wanted();
}

// XScreenSaver owns the cursor over its own windows; a window of our own
// keeps the ordinary cursor.
static void hide_cursor() {}

static void present()
{
    glXSwapBuffers(xs.display, xs.target);
    long long now = pacer_now_ns();
    pacer_presented(&xs.pacer, now);
    char line[128];
    if (xlib_settings.show_rate &&
        pacer_rate_line(&xs.pacer, now, "shellwave-saver", line, sizeof line))
        fprintf(stderr, "%s\n", line);
}

unsigned long xlib_frames_presented()
{
    return xs.pacer.frames;
}

const Platform xlib_platform = {open_display, await_frame, hide_cursor, present};

// ---- Reading the front-end's settings ----

bool xlib_parse_window_id(const char *text, unsigned long *id)
{
    Window window = 0;
    if (!parse_window_id(text, &window))
        return false;
    *id = (unsigned long)window;
    return true;
}

bool xlib_parse_geometry(const char *text, XlibGeometry *geometry)
{
    geometry->flags =
        XParseGeometry(text, &geometry->x, &geometry->y, &geometry->width, &geometry->height);
    return !(geometry->flags == NoValue || geometry->width == 0 || geometry->height == 0 ||
             geometry->width > 16384 || geometry->height > 16384);
}

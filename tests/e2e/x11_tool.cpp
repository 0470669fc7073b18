// A small X11 helper for the end-to-end tests, on the display in $DISPLAY:
//   x11_tool shot OUT.png [WINDOW]
//                             grabs the whole root window (or WINDOW) into a
//                             PNG and prints "WIDTHxHEIGHT lit N sum S": N
//                             pixels that are not black, S an FNV-1a hash of
//                             the RGB bytes
//   x11_tool close WINDOW     sends WINDOW the WM_DELETE_WINDOW request that
//                             a window manager sends when its close button
//                             is pressed (the window itself is left alone)
//   x11_tool window WxH [vroot|input-only]
//                             creates and maps a black WxH window at 0,0,
//                             prints its id (0x...) and waits until killed,
//                             as a host that lends its window to a hack;
//                             with vroot, marked as the virtual root
//                             (__SWM_VROOT), as window managers with a
//                             desktop window of their own mark theirs; with
//                             input-only, an InputOnly window (nothing can
//                             be drawn into it)
//   x11_tool destroy WINDOW   destroys WINDOW (of whichever client)
//   x11_tool compare A.png B.png
//                             prints "differ N max M": N pixels whose RGB
//                             differ, M the largest channel difference;
//                             status 1 if the sizes differ (needs no display)
//   x11_tool sum A.png...     prints "S A.png" for each file, S the FNV-1a
//                             hash of its RGB bytes as shot prints it for a
//                             grab (needs no display)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "tools/common/png_file.h"

#include <string>
#include <string_view>
#include <vector>

// A grab of a window that is not (or no longer) viewable fails with an X
// error; that is a failed shot, not the end of the tool.
static bool x_error_seen;
static int note_x_error(Display *, XErrorEvent *)
{
    x_error_seen = true;
    return 0;
}

static int shot(Display *display, const char *path, Window root)
{
    XSetErrorHandler(note_x_error);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, root, &attributes)) {
        fprintf(stderr, "x11_tool: no such window\n");
        return 1;
    }
    int width = attributes.width, height = attributes.height;
    XImage *image = XGetImage(display, root, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr || x_error_seen) {
        fprintf(stderr, "x11_tool: cannot read the window\n");
        return 1;
    }
    std::vector<unsigned char> rgb((size_t)width * height * 3);
    unsigned long lit = 0;
    unsigned int hash = 2166136261u;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            unsigned long pixel = XGetPixel(image, x, y);
            unsigned char *out = &rgb[((size_t)y * width + x) * 3];
            out[0] = (unsigned char)((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask));
            out[1] =
                (unsigned char)((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask));
            out[2] =
                (unsigned char)((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
            if (out[0] | out[1] | out[2])
                lit++;
            for (int c = 0; c < 3; c++)
                hash = (hash ^ out[c]) * 16777619u;
        }
    }
    XDestroyImage(image);

    std::string error;
    if (!write_png_file(path, width, height, 3, rgb.data(), error)) {
        fprintf(stderr, "x11_tool: %s\n", error.c_str());
        return 1;
    }
    printf("%dx%d lit %lu sum %08x\n", width, height, lit, hash);
    return 0;
}

static int close_request(Display *display, const char *window_text)
{
    Window window = strtoul(window_text, nullptr, 0);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return 0;
}

static int make_window(Display *display, const char *size, bool vroot, bool input_only = false)
{
    unsigned int width = 0, height = 0;
    if (sscanf(size, "%ux%u", &width, &height) != 2 || width == 0 || height == 0) {
        fprintf(stderr, "x11_tool: bad size %s\n", size);
        return 2;
    }
    int screen = DefaultScreen(display);
    Window window =
        input_only
            ? XCreateWindow(display, RootWindow(display, screen), 0, 0, width, height, 0, 0,
                            InputOnly, (Visual *)CopyFromParent, 0, NULL)
            : XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                  BlackPixel(display, screen), BlackPixel(display, screen));
    XStoreName(display, window, "host");
    if (vroot)
        XChangeProperty(display, window, XInternAtom(display, "__SWM_VROOT", False), XA_WINDOW, 32,
                        PropModeReplace, (unsigned char *)&window, 1);
    XMapWindow(display, window);
    XSync(display, False);
    printf("0x%lx\n", window);
    fflush(stdout);
    for (;;)
        pause();
}

static int destroy(Display *display, const char *window_text)
{
    XDestroyWindow(display, strtoul(window_text, nullptr, 0));
    XSync(display, False);
    return 0;
}

static int compare(const char *a_path, const char *b_path)
{
    int aw = 0, ah = 0, bw = 0, bh = 0;
    std::vector<uint8_t> a, b;
    std::string error;
    if (!read_png_file(a_path, aw, ah, a, error) || !read_png_file(b_path, bw, bh, b, error)) {
        fprintf(stderr, "x11_tool: %s\n", error.c_str());
        return 2;
    }
    if (aw != bw || ah != bh) {
        printf("sizes differ: %dx%d and %dx%d\n", aw, ah, bw, bh);
        return 1;
    }
    unsigned long differ = 0;
    int max = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        bool same = true;
        for (int c = 0; c < 3; c++) {
            int d = abs((int)a[i + c] - (int)b[i + c]);
            if (d > max)
                max = d;
            same = same && d == 0;
        }
        differ += !same;
    }
    printf("differ %lu max %d\n", differ, max);
    return 0;
}

static int sum(const char *path)
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    if (!read_png_file(path, width, height, rgba, error)) {
        fprintf(stderr, "x11_tool: %s\n", error.c_str());
        return 2;
    }
    unsigned int hash = 2166136261u;
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (int c = 0; c < 3; c++)
            hash = (hash ^ rgba[i + c]) * 16777619u;
    printf("%08x %s\n", hash, path);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc == 4 && std::string_view(argv[1]) == "compare")
        return compare(argv[2], argv[3]);
    if (argc >= 3 && std::string_view(argv[1]) == "sum") {
        for (int i = 2; i < argc; i++)
            if (sum(argv[i]) != 0)
                return 2;
        return 0;
    }
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        fprintf(stderr, "x11_tool: cannot open the display\n");
        return 1;
    }
    int status = 2;
    if ((argc == 3 || argc == 4) && std::string_view(argv[1]) == "shot")
        status = shot(display, argv[2],
                      argc == 4 ? strtoul(argv[3], nullptr, 0) : DefaultRootWindow(display));
    else if (argc == 3 && std::string_view(argv[1]) == "close")
        status = close_request(display, argv[2]);
    else if (argc == 3 && std::string_view(argv[1]) == "window")
        status = make_window(display, argv[2], false);
    else if (argc == 4 && std::string_view(argv[1]) == "window" &&
             std::string_view(argv[3]) == "vroot")
        status = make_window(display, argv[2], true);
    else if (argc == 4 && std::string_view(argv[1]) == "window" &&
             std::string_view(argv[3]) == "input-only")
        status = make_window(display, argv[2], false, true);
    else if (argc == 3 && std::string_view(argv[1]) == "destroy")
        status = destroy(display, argv[2]);
    else
        fprintf(stderr, "usage: x11_tool shot OUT.png [WINDOW] | close WINDOW | window WxH | "
                        "destroy WINDOW | compare A.png B.png | sum A.png...\n");
    XCloseDisplay(display);
    return status;
}

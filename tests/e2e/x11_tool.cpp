// A small X11 helper for the end-to-end tests, on the display in $DISPLAY:
//   x11_tool shot OUT.png     grabs the whole root window into a PNG and
//                             prints "WIDTHxHEIGHT lit N sum S": N pixels
//                             that are not black, S an FNV-1a hash of the RGB
//                             bytes
//   x11_tool close WINDOW     sends WINDOW the WM_DELETE_WINDOW request that
//                             a window manager sends when its close button
//                             is pressed (the window itself is left alone)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>

#include "png_file.h"

#include <string>
#include <string_view>
#include <vector>

static int shot(Display *display, const char *path)
{
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    int width = attributes.width, height = attributes.height;
    XImage *image = XGetImage(display, root, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        fprintf(stderr, "x11_tool: cannot read the root window\n");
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
            out[1] = (unsigned char)((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask));
            out[2] = (unsigned char)((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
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

int main(int argc, char **argv)
{
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        fprintf(stderr, "x11_tool: cannot open the display\n");
        return 1;
    }
    int status = 2;
    if (argc == 3 && std::string_view(argv[1]) == "shot")
        status = shot(display, argv[2]);
    else if (argc == 3 && std::string_view(argv[1]) == "close")
        status = close_request(display, argv[2]);
    else
        fprintf(stderr, "usage: x11_tool shot OUT.png | x11_tool close WINDOW\n");
    XCloseDisplay(display);
    return status;
}

// window_shot: takes the picture of an X window that draws off screen, for
// the screen saver's preview test under Wine.
//
//   window_shot WIDTHxHEIGHT OUT.xwd
//
// Wine keeps the OpenGL surface of a child window (here the saver's preview
// window inside another program's window) in an X window of its own that
// is redirected off screen with the Composite extension; Wine does not copy
// it onto the screen when the parent belongs to another process.  This
// finds the first X window of exactly that size that is not a top-level
// window, reads its off-screen picture and writes it as an XWD file, which
// frame_check judges.  Exit 1 if there is no such window, 2 on other errors.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

int want_width, want_height;

// Depth-first below the top-level windows.
Window find(Display *display, Window window, int depth)
{
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (depth >= 1 && XGetWindowAttributes(display, children[i], &a) && a.width == want_width &&
            a.height == want_height && a.map_state == IsViewable)
            found = children[i];
        else
            found = find(display, children[i], depth + 1);
    }
    if (children)
        XFree(children);
    return found;
}

void put32(std::vector<unsigned char> &out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((unsigned char)(v >> shift));
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || std::sscanf(argv[1], "%dx%d", &want_width, &want_height) != 2) {
        std::fprintf(stderr, "usage: window_shot WIDTHxHEIGHT OUT.xwd\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_shot: no X display\n");
        return 2;
    }
    Window window = find(display, DefaultRootWindow(display), 0);
    if (!window) {
        std::fprintf(stderr, "window_shot: no %s window below the top level\n", argv[1]);
        return 1;
    }
    Pixmap pixmap = XCompositeNameWindowPixmap(display, window);
    XImage *image = XGetImage(display, pixmap, 0, 0, want_width, want_height, AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "window_shot: cannot read window 0x%lx\n", window);
        return 2;
    }
    // XWD version 7, ZPixmap, 32 bits per pixel, least significant byte
    // first, TrueColor 0xRRGGBB.
    std::vector<unsigned char> out;
    const std::uint32_t header[25] = {100,
                                      7,
                                      2,
                                      24,
                                      std::uint32_t(want_width),
                                      std::uint32_t(want_height),
                                      0,
                                      0,
                                      32,
                                      0,
                                      32,
                                      32,
                                      std::uint32_t(want_width) * 4,
                                      4,
                                      0xff0000,
                                      0xff00,
                                      0xff,
                                      8,
                                      0,
                                      0,
                                      std::uint32_t(want_width),
                                      std::uint32_t(want_height),
                                      0,
                                      0,
                                      0};
    for (std::uint32_t v : header)
        put32(out, v);
    for (int y = 0; y < want_height; ++y)
        for (int x = 0; x < want_width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            for (int b = 0; b < 4; ++b)
                out.push_back((unsigned char)(b < 3 ? p >> (8 * b) : 0));
        }
    FILE *f = std::fopen(argv[2], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "window_shot: cannot write %s\n", argv[2]);
        return 2;
    }
    std::printf("window 0x%lx %dx%d\n", window, want_width, want_height);
    return 0;
}

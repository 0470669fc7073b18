// The Linux platform layer over GLFW 3.3: the full-screen display window and
// its OpenGL context, the Escape poll, the hidden cursor and presentation.
//
// The window is an ordinary (windowed) borderless GLFW window placed at the
// primary monitor's origin with the size of its current video mode.  It is
// never a GLFW full-screen window: those take the monitor and may switch its
// video mode, and the display mode must stay as it was.  Under X window
// managers a borderless, above-others window that exactly covers a monitor is
// what they treat as a full-screen application window; under Xvfb, which has
// no window manager, it simply lands where it is placed.
#include <GLFW/glfw3.h>

#include <stdio.h>
#include <stdlib.h>

#include "src/display/platform_glfw.h"
#include "src/display/platform_glfw_window.h"

// The one window, kept for the whole run and never destroyed.
static GLFWwindow *display_window;

GLFWwindow *glfw_display_window()
{
    return display_window;
}

static void fail(const char *what)
{
    const char *reason = NULL;
    glfwGetError(&reason);
    if (reason != NULL)
        fprintf(stderr, "shellwave: %s (%s)\n", what, reason);
    else
        fprintf(stderr, "shellwave: %s\n", what);
    exit(1);
}

// Every property of the window and its framebuffer that is fixed for the
// run, requested before the window exists.
static void request_window_properties()
{
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);  // no border, no title bar
    glfwWindowHint(GLFW_FLOATING, GLFW_TRUE);    // kept above other windows
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_AUTO_ICONIFY, GLFW_FALSE);
    glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_TRUE);
    // Created hidden, so that it is placed before it first shows.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    // No destination alpha: nothing reads it, and the pixel format the
    // program wants asks for none.
    glfwWindowHint(GLFW_ALPHA_BITS, 0);
    // 32 depth bits and no stencil.  GLFW asks for 8 stencil bits unless told
    // otherwise, and a 24/8 packed format then beats a 32-bit depth buffer.
    // Whatever the driver offers closest to this is taken.
    glfwWindowHint(GLFW_DEPTH_BITS, 32);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
}

// GL's initial viewport is the size of the drawable the context is first
// made current to, in framebuffer pixels.  GLFW makes the new context
// current once inside glfwCreateWindow, when the window already has its
// final size, so the default viewport already covers the framebuffer.  On
// a scaled (HiDPI) screen the framebuffer can have more pixels than the
// window has screen coordinates; the framebuffer is what the picture must
// fill.  Only if the default viewport fails to cover it is it set here.
static void check_viewport_covers_framebuffer()
{
    int fb_width = 0, fb_height = 0;
    glfwGetFramebufferSize(display_window, &fb_width, &fb_height);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[0] != 0 || viewport[1] != 0 || viewport[2] != fb_width || viewport[3] != fb_height)
        glViewport(0, 0, fb_width, fb_height);
}

static void open_display()
{
    if (!glfwInit())
        fail("cannot open the display");
    GLFWmonitor *monitor = glfwGetPrimaryMonitor();
    if (monitor == NULL)
        fail("no monitor to cover");
    const GLFWvidmode *mode = glfwGetVideoMode(monitor);
    if (mode == NULL)
        fail("cannot read the monitor's video mode");
    int left = 0, top = 0;
    glfwGetMonitorPos(monitor, &left, &top);

    request_window_properties();
    display_window = glfwCreateWindow(mode->width, mode->height, "k", NULL, NULL);
    if (display_window == NULL)
        fail("cannot create the display window with an OpenGL context");
    // Placing a window that has not been shown yet makes window managers
    // honour the position instead of choosing one of their own.
    glfwSetWindowPos(display_window, left, top);
    glfwSetInputMode(display_window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
    // A tap of Escape (press and release) between two polls still reads as
    // pressed at the next poll.
    glfwSetInputMode(display_window, GLFW_STICKY_KEYS, GLFW_TRUE);
    glfwShowWindow(display_window);
    glfwMakeContextCurrent(display_window);
    check_viewport_covers_framebuffer();
}

// The window's events are processed here, once per loop pass: that is how
// key presses reach GLFW's key state, and how the window manager's pings are
// answered so that the window is not taken for hung.  GLFW acts on none of
// the events itself: a close request only raises a flag, which is lowered
// again and never read, and since no callback is installed nothing else
// reacts to anything.
static bool await_frame()
{
    glfwPollEvents();
    glfwSetWindowShouldClose(display_window, GLFW_FALSE);
    // Down now, or (sticky keys) pressed since the previous poll.
    return glfwGetKey(display_window, GLFW_KEY_ESCAPE) == GLFW_PRESS;
}

// The cursor mode was set to hidden at open; setting the same mode again is
// a no-op inside GLFW, so this costs nothing per pass.
static void hide_cursor()
{
    glfwSetInputMode(display_window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
}

static void present()
{
    glfwSwapBuffers(display_window);
}

const Platform glfw_platform = {open_display, await_frame, hide_cursor, present};

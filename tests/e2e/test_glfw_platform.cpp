// The GLFW platform layer on a real X server (run under with_xvfb.sh): the
// window's geometry, its framebuffer and pixel format, the Escape poll for a
// held key and for a tap that falls entirely between two polls, and a window
// manager's close request, which must change nothing.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

// GLFW's X11 accessors, declared here as glfw3native.h declares them: that
// header also wants the XRandR development headers, which nothing else needs.
extern "C" Display *glfwGetX11Display(void);
extern "C" Window glfwGetX11Window(GLFWwindow *window);

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "src/display/platform_glfw.h"
#include "src/display/platform_glfw_window.h"

namespace
{

// Runs xdotool against the server, then makes sure every event that its
// requests caused is in this process's queue.  xdotool closes its own
// connection (a round trip) before it exits, so its requests have been
// processed; a round trip on our connection then delivers their events.
void xdotool(const char *arguments)
{
    std::string command = std::string("xdotool ") + arguments;
    ASSERT_EQ(system(command.c_str()), 0) << command;
    XSync(glfwGetX11Display(), False);
}

void send_close_request()
{
    Display *other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = glfwGetX11Window(glfw_display_window());
    event.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(other, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(other, event.xclient.window, False, NoEventMask, &event);
    XCloseDisplay(other);
    XSync(glfwGetX11Display(), False);
}

class GlfwPlatform : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        glfw_platform.open_display();
    }
    // Each test starts with the key up and nothing pending.
    void SetUp() override
    {
        for (int i = 0; i < 3; i++)
            glfw_platform.await_frame();
        ASSERT_FALSE(glfw_platform.await_frame());
    }
};

TEST_F(GlfwPlatform, WindowCoversTheScreenAndTheViewportTheFramebuffer)
{
    Display *display = glfwGetX11Display();
    Window window = glfwGetX11Window(glfw_display_window());
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
    EXPECT_EQ(attributes.map_state, IsViewable);
    int x = -1, y = -1;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(attributes.width, DisplayWidth(display, DefaultScreen(display)));
    EXPECT_EQ(attributes.height, DisplayHeight(display, DefaultScreen(display)));

    int fb_width = 0, fb_height = 0;
    glfwGetFramebufferSize(glfw_display_window(), &fb_width, &fb_height);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], fb_width);
    EXPECT_EQ(viewport[3], fb_height);
    EXPECT_EQ(fb_width, attributes.width);

    GLint double_buffered = 0;
    glGetIntegerv(GL_DOUBLEBUFFER, &double_buffered);
    EXPECT_TRUE(double_buffered);
    float scale_x = 0, scale_y = 0;
    glfwGetWindowContentScale(glfw_display_window(), &scale_x, &scale_y);
    printf("framebuffer %dx%d, content scale %g\n", fb_width, fb_height, scale_x);
}

// The framebuffer asked for: 8 bits of red, green and blue, no destination
// alpha, 32 depth bits and no stencil.  This server offers formats with and
// without alpha at 32 depth bits, so the request alone decides whether the
// window gets destination alpha (it used to ask for 8 bits, and got them).
// The program itself takes whatever is offered closest.
TEST_F(GlfwPlatform, FramebufferHasRgb8AndThirtyTwoDepthBits)
{
    GLint red = 0, green = 0, blue = 0, alpha = -1, depth = 0, stencil = -1;
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_GREEN_BITS, &green);
    glGetIntegerv(GL_BLUE_BITS, &blue);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    printf("obtained: red %d green %d blue %d alpha %d depth %d stencil %d\n", red, green, blue,
           alpha, depth, stencil);
    EXPECT_EQ(red, 8);
    EXPECT_EQ(green, 8);
    EXPECT_EQ(blue, 8);
    EXPECT_EQ(depth, 32);
    EXPECT_EQ(stencil, 0);
    EXPECT_EQ(alpha, 0);
}

TEST_F(GlfwPlatform, TapBetweenTwoPollsIsSeenOnce)
{
    xdotool("key Escape");
    EXPECT_TRUE(glfw_platform.await_frame());
    EXPECT_FALSE(glfw_platform.await_frame());
}

TEST_F(GlfwPlatform, HeldKeyIsSeenAtEveryPoll)
{
    xdotool("keydown Escape");
    EXPECT_TRUE(glfw_platform.await_frame());
    EXPECT_TRUE(glfw_platform.await_frame());
    xdotool("keyup Escape");
}

TEST_F(GlfwPlatform, OtherKeysAndCloseRequestsDoNotEndTheLoop)
{
    xdotool("key space q Return");
    send_close_request();
    EXPECT_FALSE(glfw_platform.await_frame());
    EXPECT_FALSE(glfwWindowShouldClose(glfw_display_window()));
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(glfwGetX11Display(), glfwGetX11Window(glfw_display_window()),
                                     &attributes));
    EXPECT_EQ(attributes.map_state, IsViewable);
}

}  // namespace

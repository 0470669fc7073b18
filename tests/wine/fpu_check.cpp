// fpu_check: the x87 state of the Windows build where the system relies on
// it.  Run in a folder with the default data, on a display.
//
//  1. Start-up: 53-bit precision, round to nearest, all exceptions masked
//     (0x27f) in the first of the static initialisers and in main, as read
//     from the unit and as the C runtime reports it (_controlfp).
//  2. The driver: a window and context made with the raw calls, the
//     control word read after each of them and after frames and swaps.
//     What each call did is printed; the program's protection is checked
//     below, so a driver that changes the word fails nothing here.
//  3. The Win32 platform layer: after open_display, setup_scene
//     and each render_frame the word is 0x27f; and a word set wrong, as a
//     driver might leave it, is 0x27f again after present.
// Prints one line per check; status 0 when all pass.
//
// fpu_check saver: 1 and, instead of 2 and 3, the screen saver's platform
// full screen on two monitors or more, where each frame makes the context
// current on another monitor's window: a word set wrong before await_frame
// (as the driver's wglMakeCurrent might leave it) is 0x27f again when the
// frame is composed, and after present.
#include <windows.h>

#include <float.h>
#include <stdio.h>
#include <string.h>

#include "src/common/shellwave.h"
#include "src/display/fpu_win32.h"
#include "src/display/platform_win32.h"
#include "src/display/platform_win32_saver.h"

static unsigned short first_initialiser_word;
static unsigned first_initialiser_controlfp;

// Priority 101 runs before every other initialiser of the program and of
// libstdc++.
[[gnu::constructor(101)]] static void first_initialiser()
{
    first_initialiser_word = fpu_control_word();
    first_initialiser_controlfp = _controlfp(0, 0);
}

static unsigned short ordinary_initialiser_word = fpu_control_word();

static int failures;

static void check(bool ok, const char *what, unsigned value)
{
    printf("%s %s: %04x\n", ok ? "ok  " : "FAIL", what, value);
    if (!ok)
        failures++;
}

static void check_word(const char *what)
{
    unsigned short word = fpu_control_word();
    check(word == FPU_DOUBLE_PRECISION, what, word);
}

// The C runtime's view: precision and rounding bits, and every exception
// masked.
static bool controlfp_is_double(unsigned cw)
{
    return (cw & (_MCW_PC | _MCW_RC)) == (_PC_53 | _RC_NEAR) && (cw & _MCW_EM) == _MCW_EM;
}

static void observe(const char *call)
{
    unsigned short word = fpu_control_word();
    if (word == FPU_DOUBLE_PRECISION) {
        printf("driver %s: left %04x\n", call, word);
    } else {
        printf("driver %s: changed to %04x\n", call, word);
        fpu_set_double_precision();
    }
}

static const PIXELFORMATDESCRIPTOR raw_format = {sizeof(PIXELFORMATDESCRIPTOR),
                                                 1,
                                                 PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL |
                                                     PFD_DOUBLEBUFFER,
                                                 PFD_TYPE_RGBA,
                                                 32,
                                                 0,
                                                 0,
                                                 0,
                                                 0,
                                                 0,
                                                 0,
                                                 0,
                                                 0,
                                                 0,
                                                 0,
                                                 0,
                                                 0,
                                                 0,
                                                 32,
                                                 0,
                                                 0,
                                                 PFD_MAIN_PLANE,
                                                 0,
                                                 0,
                                                 0,
                                                 0};

static void observe_driver()
{
    HWND window = CreateWindowExA(0, "EDIT", "fpu", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, NULL, NULL,
                                  NULL, NULL);
    observe("CreateWindowExA");
    HDC dc = GetDC(window);
    int format = ChoosePixelFormat(dc, &raw_format);
    observe("ChoosePixelFormat");
    SetPixelFormat(dc, format, &raw_format);
    observe("SetPixelFormat");
    HGLRC context = wglCreateContext(dc);
    observe("wglCreateContext");
    wglMakeCurrent(dc, context);
    observe("wglMakeCurrent");
    printf("driver: %s\n", (const char *)glGetString(GL_RENDERER));
    observe("glGetString");
    for (int i = 0; i < 3; i++) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBegin(GL_TRIANGLES);
        glVertex3f(0, 0, 0);
        glVertex3f(1, 0, 0);
        glVertex3f(0, 1, 0);
        glEnd();
        glFinish();
        observe("drawing");
        SwapBuffers(dc);
        observe("SwapBuffers");
    }
    wglMakeCurrent(NULL, NULL);
    wglDeleteContext(context);
    observe("wglDeleteContext");
    ReleaseDC(window, dc);
    DestroyWindow(window);
}

// A driver leaving 64-bit or 24-bit precision, or another rounding.
static const unsigned short wrong_words[] = {0x037f, 0x007f, 0x0e7f};

static void set_word(unsigned short word)
{
    __asm__ __volatile__("fldcw %0" : : "m"(word));
}

static void check_saver()
{
    win32_saver_settings.full_screen = true;
    win32_saver_settings.mouse_slack = 1 << 20;
    win32_saver_settings.frames_per_second = 60;
    win32_saver_platform.open_display();
    check_word("after the saver's open_display");
    setup_scene();
    // The first frame goes to the window the context was made current on;
    // from the second on, each frame goes to another window.
    for (int frame = 0; frame < 7; frame++) {
        unsigned short wrong = wrong_words[frame % 3];
        if (frame > 0)
            set_word(wrong);
        bool stop = win32_saver_platform.await_frame();
        char what[80];
        snprintf(what, sizeof what, "the saver's await_frame %d restores after %04x", frame, wrong);
        check_word(frame > 0 ? what : "the saver's first await_frame");
        check(!stop, "the saver goes on", stop);
        frame_clock = (float)frame;
        render_frame();
        set_word(wrong);
        win32_saver_platform.present();
        snprintf(what, sizeof what, "the saver's present %d restores after %04x", frame, wrong);
        check_word(what);
    }
}

int main(int argc, char **argv)
{
    check(first_initialiser_word == FPU_DOUBLE_PRECISION, "first static initialiser",
          first_initialiser_word);
    check(controlfp_is_double(first_initialiser_controlfp), "first static initialiser, _controlfp",
          first_initialiser_controlfp);
    check(ordinary_initialiser_word == FPU_DOUBLE_PRECISION, "static initialiser",
          ordinary_initialiser_word);
    check_word("main");

    if (argc == 2 && strcmp(argv[1], "saver") == 0) {
        check_saver();
        printf("fpu_check: %d failed\n", failures);
        return failures == 0 ? 0 : 1;
    }
    observe_driver();

    win32_platform.open_display();
    check_word("after open_display");
    setup_scene();
    check_word("after setup_scene");
    for (int frame = 0; frame < 3; frame++) {
        frame_clock = (float)frame;
        render_frame();
        check_word("after render_frame");
        win32_platform.present();
        check_word("after present");
    }
    for (unsigned short wrong : wrong_words) {
        set_word(wrong);
        win32_platform.present();
        char what[64];
        snprintf(what, sizeof what, "present restores after %04x", wrong);
        check_word(what);
    }
    check(controlfp_is_double(_controlfp(0, 0)), "at the end, _controlfp", _controlfp(0, 0));
    printf("fpu_check: %d failed\n", failures);
    return failures == 0 ? 0 : 1;
}

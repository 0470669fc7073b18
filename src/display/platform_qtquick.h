// The Qt Quick platform (platform_qtquick.cpp): the animation drawn by a
// thread of its own into textures that Qt Quick items show, for hosts whose
// desktop is a Qt Quick scene (Plasma's wallpaper plugin).
//
// One run draws for every item (target) the process has: each pass of the
// one frame loop draws the target that is due and has waited longest, into
// an offscreen framebuffer of its size in the thread's own OpenGL context,
// which shares its textures with Qt Quick's.  A target is due when its item
// is visible, its window has put the previous frame on screen (so a window
// that the compositor does not show, and that Qt Quick therefore stops
// drawing, gets no frames and costs nothing), and its frame-rate cap allows
// one now.
//
// The item side (GUI and scene graph threads) tells the platform what it
// needs through the qtquick_* calls below; every call takes the platform's
// one lock and wakes the thread.  The entry fills qtquick_settings and runs
// run_animation(qtquick_platform) on the thread after qtquick_prepare.
#ifndef SHELLWAVE_PLATFORM_QTQUICK_H
#define SHELLWAVE_PLATFORM_QTQUICK_H

#include "src/display/platform.h"

class QOpenGLContext;
class QOffscreenSurface;

extern const Platform qtquick_platform;

const int QTQUICK_MAX_TARGETS = 16;

struct QtQuickSettings {
    // Once a second per target that draws, on stderr:
    // "shellwave wallpaper: view N (WxH): F frames a second, T frames".
    bool show_rate;
};
extern QtQuickSettings qtquick_settings;

// The context has been lost: a host that learns of a loss another way than
// the context's own reset status (and the tests) says so; the run ends at
// its next pass, as on a reset the context reports.
void qtquick_report_context_lost();

// The thread's context, made on the calling thread (the one that then runs
// the loop) in share with share_context and with its format, current on
// surface.  False with one line in failure if it cannot be had.
bool qtquick_prepare(QOpenGLContext *share_context, QOffscreenSurface *surface, char *failure,
                     int size);
// After run_animation returns, on the same thread: the targets' buffers and
// the context go.
void qtquick_release();
// Why the last run ended: the context was lost (a GPU reset), rather than a
// stop request.
bool qtquick_context_lost();

// Ends the loop at its next pass.
void qtquick_request_stop();
// Clears a stop request (and a loss reported), before a new run.
void qtquick_clear_stop();

// The item side.  A target for item (a QQuickItem, whose update() the
// platform calls, queued to the GUI thread, when a frame of it is ready),
// its slot, or -1 when all slots are taken; it gets no frame until it has a
// size.
int qtquick_attach(void *item);
void qtquick_detach(int slot);
// The target's size in pixels, whether its item is visible, its cap in
// frames a second (0: none; the window's own pace only).
void qtquick_resize(int slot, int width, int height);
void qtquick_set_visible(int slot, bool visible);
void qtquick_set_max_fps(int slot, int max_fps);
// How many targets are attached.
int qtquick_target_count();

// At the scene graph's sync (the GUI thread waits): the texture of the
// target's newest frame and its size, or 0 if no frame has been drawn yet.
// Taking a new frame marks it shown; the next frame is drawn once the window
// has swapped (qtquick_frame_swapped).
unsigned int qtquick_take_frame(int slot, int *width, int *height);
// On the scene graph's thread after the window's swap.
void qtquick_frame_swapped(int slot);
// How many frames the platform has presented for the target.
unsigned long qtquick_frames(int slot);

#endif

// The Qt Quick platform (platform_qtquick.h): the frame loop's four
// operations over offscreen framebuffers that Qt Quick items show.
//
// Each target has two colour textures, each with a framebuffer and a depth
// buffer of its own: the newest frame (which the item's scene graph node
// shows once it has taken it) and the one drawn next.  The next one is
// drawn only after the window has swapped a frame that showed the newest,
// so the texture being drawn is never one the window may still read, and a
// window that stops drawing (hidden, covered, its output off) stops the
// target's frames with it.  glFinish before a frame is handed over makes its
// pixels complete for the other context.
//
// The colour textures have no alpha channel: the frame's blending leaves
// alphas below one where the mesh is, which in the desktop's window would
// make it translucent there (and a compositor that takes the window's pixels
// as premultiplied shows them brighter).  The depth buffers have 32 bits, as
// the program's pixel format asks.
#include "src/display/platform_qtquick.h"

#include <stdio.h>
#include <time.h>

#include <condition_variable>
#include <mutex>
#include <optional>

#include <QMetaObject>
#include <QObject>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include "src/common/shellwave.h"
#include "src/display/pacer.h"

QtQuickSettings qtquick_settings;

namespace
{

struct Target {
    // The item's side (under the lock).
    void *item;  // null: the slot is free (once its buffers are gone)
    int width, height;
    bool visible;
    bool may_draw;  // the window has shown the newest frame, or there is none
    bool taken;     // the newest frame was taken; its swap is awaited
    unsigned long taken_frames;
    Pacer pacer;           // its cap, its frames and its rate line
    long long last_drawn;  // when it was last drawn, to pick who waited longest
    int ready;             // the buffer of the newest frame, -1 if none
    // The thread's side: buffers of the size they were made at.
    GLuint textures[2], framebuffers[2], depths[2];
    int buffer_width, buffer_height;
    bool detached;  // the item went: its buffers are to go
};

struct QtQuickState {
    std::mutex lock;
    std::condition_variable wake;
    Target targets[QTQUICK_MAX_TARGETS];
    bool stop;
    bool lost;
    bool loss_reported;
    int current;  // the target being drawn
    std::optional<QOpenGLContext> context;
    QOffscreenSurface *surface;
    QOpenGLFunctions *gl;
    GLenum (*reset_status)();
};

QtQuickState qq;

// Has the item's window draw it again, on the GUI thread, later: a frame of
// it is ready (or its texture is to go).
void request_update(void *item)
{
    QMetaObject::invokeMethod((QObject *)item, "update", Qt::QueuedConnection);
}

void free_buffers(Target &t)
{
    if (t.buffer_width == 0)
        return;
    qq.gl->glDeleteFramebuffers(2, t.framebuffers);
    qq.gl->glDeleteRenderbuffers(2, t.depths);
    glDeleteTextures(2, t.textures);
    t.buffer_width = t.buffer_height = 0;
    t.ready = -1;
}

// Two colour textures of the target's size, with a framebuffer and a depth
// buffer each.  A change of size makes them anew (the newest frame goes).
void make_buffers(Target &t)
{
    if (t.buffer_width == t.width && t.buffer_height == t.height)
        return;
    free_buffers(t);
    QOpenGLFunctions *gl = qq.gl;
    glGenTextures(2, t.textures);
    gl->glGenFramebuffers(2, t.framebuffers);
    gl->glGenRenderbuffers(2, t.depths);
    for (int i = 0; i < 2; i++) {
        glBindTexture(GL_TEXTURE_2D, t.textures[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, t.width, t.height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     nullptr);
        gl->glBindRenderbuffer(GL_RENDERBUFFER, t.depths[i]);
        gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32, t.width, t.height);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffers[i]);
        gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   t.textures[i], 0);
        gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      t.depths[i]);
    }
    t.buffer_width = t.width;
    t.buffer_height = t.height;
    t.ready = -1;
}

bool drawable(const Target &t)
{
    return t.item && t.visible && t.width > 0 && t.height > 0 && t.may_draw;
}

// The due target that was drawn longest ago, or -1; *next_due is the
// earliest due time of those that only wait for their cap (0: none).
int pick_target(long long now, long long *next_due)
{
    int best = -1;
    *next_due = 0;
    for (int i = 0; i < QTQUICK_MAX_TARGETS; i++) {
        const Target &t = qq.targets[i];
        if (!drawable(t))
            continue;
        long long due = pacer_due(&t.pacer, now);
        if (due > now) {
            if (*next_due == 0 || due < *next_due)
                *next_due = due;
            continue;
        }
        if (best < 0 || t.last_drawn < qq.targets[best].last_drawn)
            best = i;
    }
    return best;
}

void open_display()
{
    // The context was made and made current by qtquick_prepare, on this
    // thread: each frame's target is bound by await_frame.
}

// Takes in what the items have said since the last frame (targets gone,
// sizes, visibility, caps), waits until a target is due and binds its
// framebuffer; true when the run is to end (a stop request, a lost context).
bool await_frame()
{
    std::unique_lock<std::mutex> hold(qq.lock);
    for (;;) {
        for (Target &t : qq.targets) {
            if (t.detached) {
                free_buffers(t);
                t.detached = false;
            }
        }
        if (qq.stop)
            return true;
        bool lost = qq.loss_reported || (qq.reset_status && qq.reset_status() != GL_NO_ERROR);
        qq.loss_reported = false;
        if (lost) {
            qq.lost = true;
            return true;
        }
        long long now = pacer_now_ns(), next_due;
        int slot = pick_target(now, &next_due);
        if (slot >= 0) {
            Target &t = qq.targets[slot];
            make_buffers(t);
            int drawing = t.ready == 0 ? 1 : 0;
            qq.gl->glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffers[drawing]);
            glViewport(0, 0, t.width, t.height);
            t.last_drawn = now;
            qq.current = slot;
            return false;
        }
        if (next_due)
            qq.wake.wait_for(hold, std::chrono::nanoseconds(next_due - now));
        else
            qq.wake.wait(hold);
    }
}

void hide_cursor()
{
    // No cursor of its own: the desktop's stays.
}

// Hands the frame just drawn to its item: complete (glFinish, as another
// context reads it), the newest, and the item asked to show it.
void present()
{
    glFinish();
    std::lock_guard<std::mutex> hold(qq.lock);
    Target &t = qq.targets[qq.current];
    if (!t.item)
        return;
    t.ready = t.ready == 0 ? 1 : 0;
    t.may_draw = false;
    t.taken = false;
    long long now = pacer_now_ns();
    pacer_presented(&t.pacer, now);
    char name[64], line[160];
    snprintf(name, sizeof name, "shellwave wallpaper: view %d (%dx%d)", qq.current, t.width,
             t.height);
    if (pacer_rate_line(&t.pacer, now, name, line, sizeof line) && qtquick_settings.show_rate)
        fprintf(stderr, "%s\n", line);
    request_update(t.item);
}

// The context's reset status, where the context tells one.
GLenum (*reset_status_function(QOpenGLContext &context))()
{
    if (!(context.format().options() & QSurfaceFormat::ResetNotification))
        return nullptr;
    const char *names[] = {"glGetGraphicsResetStatus", "glGetGraphicsResetStatusARB",
                           "glGetGraphicsResetStatusKHR", "glGetGraphicsResetStatusEXT"};
    for (const char *name : names) {
        QFunctionPointer f = context.getProcAddress(name);
        if (f)
            return (GLenum(*)())f;
    }
    return nullptr;
}

}  // namespace

const Platform qtquick_platform = {open_display, await_frame, hide_cursor, present};

bool qtquick_prepare(QOpenGLContext *share_context, QOffscreenSurface *surface, char *failure,
                     int size)
{
    QOpenGLContext &context = qq.context.emplace();
    context.setShareContext(share_context);
    context.setFormat(share_context->format());
    if (!context.create()) {
        snprintf(failure, size, "no OpenGL context could be made in share with Qt Quick's");
        qq.context.reset();
        return false;
    }
    if (!context.makeCurrent(surface)) {
        snprintf(failure, size, "the OpenGL context could not be made current");
        qq.context.reset();
        return false;
    }
    std::lock_guard<std::mutex> hold(qq.lock);
    qq.surface = surface;
    qq.gl = context.functions();
    qq.reset_status = reset_status_function(context);
    qq.lost = false;
    return true;
}

void qtquick_release()
{
    {
        std::lock_guard<std::mutex> hold(qq.lock);
        for (Target &t : qq.targets) {
            if (qq.lost)
                t.buffer_width = t.buffer_height = 0;  // gone with the context
            free_buffers(t);
            t.detached = false;
            t.ready = -1;
            t.may_draw = true;
            t.taken = false;
            // The item drops the texture it shows at its next sync, before a
            // later run's set-up may be given the same names for its own.
            if (t.item)
                request_update(t.item);
        }
        qq.reset_status = nullptr;
        qq.gl = nullptr;
    }
    qq.context->doneCurrent();
    qq.context.reset();
}

bool qtquick_context_lost()
{
    std::lock_guard<std::mutex> hold(qq.lock);
    return qq.lost;
}

void qtquick_report_context_lost()
{
    std::lock_guard<std::mutex> hold(qq.lock);
    qq.loss_reported = true;
    qq.wake.notify_all();
}

void qtquick_request_stop()
{
    std::lock_guard<std::mutex> hold(qq.lock);
    qq.stop = true;
    qq.wake.notify_all();
}

void qtquick_clear_stop()
{
    std::lock_guard<std::mutex> hold(qq.lock);
    qq.stop = false;
    qq.loss_reported = false;
}

int qtquick_attach(void *item)
{
    std::lock_guard<std::mutex> hold(qq.lock);
    for (int i = 0; i < QTQUICK_MAX_TARGETS; i++) {
        Target &t = qq.targets[i];
        if (t.item || t.detached)
            continue;
        t = Target{};
        t.item = item;
        t.visible = true;
        t.may_draw = true;
        t.ready = -1;
        pacer_start(&t.pacer, 0);
        qq.wake.notify_all();
        return i;
    }
    return -1;
}

void qtquick_detach(int slot)
{
    std::lock_guard<std::mutex> hold(qq.lock);
    Target &t = qq.targets[slot];
    t.item = nullptr;
    t.detached = t.buffer_width > 0;
    qq.wake.notify_all();
}

void qtquick_resize(int slot, int width, int height)
{
    std::lock_guard<std::mutex> hold(qq.lock);
    Target &t = qq.targets[slot];
    if (t.width == width && t.height == height)
        return;
    t.width = width;
    t.height = height;
    // A frame of the new size is drawn at once, whatever the window shows.
    t.may_draw = true;
    qq.wake.notify_all();
}

void qtquick_set_visible(int slot, bool visible)
{
    std::lock_guard<std::mutex> hold(qq.lock);
    qq.targets[slot].visible = visible;
    qq.wake.notify_all();
}

void qtquick_set_max_fps(int slot, int max_fps)
{
    std::lock_guard<std::mutex> hold(qq.lock);
    // A new period from the next frame on; the count goes on.
    qq.targets[slot].pacer.period_ns = pacer_period_of_rate(max_fps);
    qq.wake.notify_all();
}

int qtquick_target_count()
{
    std::lock_guard<std::mutex> hold(qq.lock);
    int count = 0;
    for (const Target &t : qq.targets)
        count += t.item != nullptr;
    return count;
}

unsigned int qtquick_take_frame(int slot, int *width, int *height)
{
    std::lock_guard<std::mutex> hold(qq.lock);
    Target &t = qq.targets[slot];
    if (t.ready < 0 || t.buffer_width == 0)
        return 0;
    if (t.taken_frames != t.pacer.frames) {
        t.taken_frames = t.pacer.frames;
        t.taken = true;
    }
    *width = t.buffer_width;
    *height = t.buffer_height;
    return t.textures[t.ready];
}

void qtquick_frame_swapped(int slot)
{
    std::lock_guard<std::mutex> hold(qq.lock);
    Target &t = qq.targets[slot];
    if (!t.taken)
        return;
    t.taken = false;
    t.may_draw = true;
    qq.wake.notify_all();
}

unsigned long qtquick_frames(int slot)
{
    std::lock_guard<std::mutex> hold(qq.lock);
    return qq.targets[slot].pacer.frames;
}

// The wallpaper's run (wallpaper_run.h).  The thread takes a working folder
// of its own (unshare(CLONE_FS)), so that entering the data folder, from
// which the set-up reads the three files by their bare names, leaves the
// host's current folder alone.  The files are checked before anything is
// set up (try_load_data_files), so that a missing or unreadable one gives
// one line in the log and the host goes on: the set-up's own exit on a
// failure is never reached.  A context that is lost ends the run; the next
// one starts a second later from the next clock value.
#include "src/frontends/plasma/wallpaper_run.h"

#include <dlfcn.h>
#include <limits.h>
#include <sched.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTimer>
#include <QtGlobal>

#include <thread>

#include "src/assets/load_checks.h"
#include "src/common/data_location.h"
#include "src/display/platform_qtquick.h"

#ifndef SHELLWAVE_DATA_FROM_QMLDIR
#error "the way from the QML module's folder to the data must be defined (cmake/plasma.cmake)"
#endif

namespace
{

std::thread run_thread;
bool running;
QOffscreenSurface *surface;

// The installed default data: the data folder's way from the folder this
// plugin's library lies in.
bool data_folder(char *folder, int size)
{
    Dl_info info;
    if (!dladdr((void *)&data_folder, &info) || !info.dli_fname)
        return false;
    char library[PATH_MAX];
    snprintf(library, sizeof library, "%s", info.dli_fname);
    char *slash = strrchr(library, '/');
    if (!slash)
        return false;
    *slash = 0;
    char beside[PATH_MAX + 256];
    snprintf(beside, sizeof beside, "%s/%s", library, SHELLWAVE_DATA_FROM_QMLDIR);
    // Named plainly in a failure line; as it is if it does not exist.
    char resolved[PATH_MAX];
    const char *name = realpath(beside, resolved) ? resolved : beside;
    int written = snprintf(folder, size, "%s", name);
    return written > 0 && written < size;
}

void fail(const char *why)
{
    qWarning("shellwave wallpaper: %s", why);
    QString line = QString::fromUtf8(why);
    QMetaObject::invokeMethod(
        &WallpaperRun::instance(), [line] { WallpaperRun::instance().report(line); },
        Qt::QueuedConnection);
}

void run(QOpenGLContext *share_context)
{
    char folder[PATH_MAX], failure[PATH_MAX + 600];
    if (unshare(CLONE_FS) != 0) {
        fail("the drawing thread cannot have a working folder of its own");
        return;
    }
    if (!data_folder(folder, sizeof folder) || chdir(folder) != 0) {
        snprintf(failure, sizeof failure, "cannot enter the data folder %s", folder);
        fail(failure);
        return;
    }
    if (!try_load_data_files()) {
        snprintf(failure, sizeof failure, "%s (in %s)", load_failure, folder);
        fail(failure);
        return;
    }
    if (!qtquick_prepare(share_context, surface, failure, sizeof failure)) {
        fail(failure);
        return;
    }
    run_animation(qtquick_platform);
    bool lost = qtquick_context_lost();
    qtquick_release();
    if (lost) {
        qWarning("shellwave wallpaper: the OpenGL context was lost; the animation starts again");
        QMetaObject::invokeMethod(
            &WallpaperRun::instance(),
            [] {
                QTimer::singleShot(1000, &WallpaperRun::instance(), [] {
                    WallpaperRun &r = WallpaperRun::instance();
                    r.join();
                    if (qtquick_target_count() > 0) {
                        r.start();
                        emit r.restarted();
                    }
                });
            },
            Qt::QueuedConnection);
    }
}

}  // namespace

WallpaperRun &WallpaperRun::instance()
{
    static WallpaperRun *run = [] {
        auto *r = new WallpaperRun;
        r->moveToThread(QCoreApplication::instance()->thread());
        // The thread ends before the host's own teardown.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, r, [r] {
            qtquick_request_stop();
            r->join();
        });
        return r;
    }();
    return *run;
}

void WallpaperRun::join()
{
    if (run_thread.joinable())
        run_thread.join();
    running = false;
}

void WallpaperRun::report(const QString &why)
{
    join();
    last_failure = why;
    emit failed(why);
}

void WallpaperRun::start()
{
    if (running)
        return;
    join();
    QOpenGLContext *share_context = QOpenGLContext::globalShareContext();
    if (!share_context) {
        last_failure =
            "the host shares no OpenGL context with its windows (Qt::AA_ShareOpenGLContexts)";
        qWarning("shellwave wallpaper: %s", qPrintable(last_failure));
        emit failed(last_failure);
        return;
    }
    if (!surface) {
        surface = new QOffscreenSurface;
        surface->setFormat(share_context->format());
        surface->create();
    }
    qtquick_settings.show_rate = qEnvironmentVariableIsSet("SHELLWAVE_WALLPAPER_RATE");
    qtquick_clear_stop();
    last_failure.clear();
    running = true;
    run_thread = std::thread(run, share_context);
}

void WallpaperRun::stop_if_unused()
{
    if (!running || qtquick_target_count() > 0)
        return;
    qtquick_request_stop();
    join();
}

// A Qt Quick host of the wallpaper's AnimationView other than Plasma, for
// what Plasma cannot be made to do in a test: a lost OpenGL context, and
// views going and coming.  Built from the plugin's own sources, so the
// test reaches the platform's settings and the clock:
//   view_host GRAB.png
// in a window (the X11 platform of the environment, with the shared
// context Plasma also sets up) shows one view at most 10 frames a second,
// then:
// - frames come;
// - the context reported lost (qtquick_report_context_lost): frames stop,
//   the run starts again within seconds, and the clock goes on from where
//   it was rather than from 0;
// - the view destroyed and made anew: the run ends with the last view and
//   starts again for the new one, the clock going on;
// then writes a grab of the window to GRAB.png (for a comparison with
// shellwave-render's frames) and ends with status 0 when every check
// passed.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml>

#include <stdio.h>

#include "src/common/shellwave.h"
#include "src/display/platform_qtquick.h"
#include "src/frontends/plasma/animation_view.h"

static int passes, failures;
static void check(bool ok, const QString &what)
{
    printf("%s: %s\n", ok ? "ok" : "FAIL", qPrintable(what));
    fflush(stdout);
    (ok ? passes : failures)++;
}

// Runs the event loop until done() or for at most ms milliseconds.
template <typename Done> static bool spin_until(Done done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: view_host GRAB.png\n");
        return 2;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication application(argc, argv);
    qmlRegisterType<AnimationView>("org.shellwave.wallpaper", 1, 0, "AnimationView");

    QQuickWindow window;
    window.resize(320, 240);
    window.setColor(Qt::red);
    window.show();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport org.shellwave.wallpaper 1.0\n"
                      "AnimationView { width: 320; height: 240; maxFps: 10 }\n",
                      QUrl());
    auto make_view = [&] {
        auto *view = qobject_cast<QQuickItem *>(component.create());
        view->setParentItem(window.contentItem());
        return view;
    };
    QQuickItem *view = make_view();
    auto frames = [&] { return view->property("frames").toInt(); };

    bool came = spin_until([&] { return frames() >= 10; }, 20000);
    check(came, QString("frames come (%1)").arg(frames()));

    // The next run starts a second after the loss: until then the clock
    // stands.
    qtquick_report_context_lost();
    spin_until([] { return false; }, 500);
    float stopped = frame_clock;
    spin_until([] { return false; }, 300);
    check(frame_clock == stopped,
          QString("the context reported lost: the run ends, the clock stands at %1").arg(stopped));
    bool again = spin_until([&] { return frame_clock >= stopped + 5; }, 15000);
    check(again, QString("... and starts again, the clock going on from %1 (now %2)")
                     .arg(stopped)
                     .arg(frame_clock));
    check(!view->property("failed").toBool(), "... the view is not failed");

    float before = frame_clock;
    delete view;
    view = nullptr;
    check(qtquick_target_count() == 0, "the view destroyed: no target left");
    view = make_view();
    bool resumed = spin_until([&] { return frames() >= 5; }, 15000);
    check(resumed && frame_clock > before,
          QString("a new view: frames again, the clock on from %1 (now %2)")
              .arg(before)
              .arg(frame_clock));

    QImage grab = window.grabWindow();
    check(grab.save(argv[1]),
          QString("a grab of %1x%2 written").arg(grab.width()).arg(grab.height()));
    printf("%d passed, %d failed\n", passes, failures);
    return failures == 0 ? 0 : 1;
}

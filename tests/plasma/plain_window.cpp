// A plain opaque window full screen, for covering a desktop in the tests:
//   plain_window [SCREEN]
// a grey QRasterWindow (shared memory, no OpenGL, so it costs next to
// nothing) made full screen on screen number SCREEN (default 0) of the
// session's compositor; it runs until it is ended.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>

#include <stdlib.h>

class PlainWindow : public QRasterWindow
{
  protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(0, 0), size()), QColor(128, 128, 128));
    }
};

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    int screen = argc > 1 ? atoi(argv[1]) : 0;
    QList<QScreen *> screens = QGuiApplication::screens();
    PlainWindow window;
    window.setTitle("plain");
    if (screen >= 0 && screen < screens.size()) {
        window.setScreen(screens[screen]);
        window.setGeometry(screens[screen]->geometry());
    }
    window.showFullScreen();
    return application.exec();
}

// A grab of KWin's whole workspace (all outputs side by side) into a PNG,
// through KWin's screenshot interface (org.kde.KWin.ScreenShot2, allowed to
// any client when KWin runs with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1):
//   kwin_shot FILE.png [X,Y,W,H]
// With a rectangle, only that part of the workspace is written.  KWin writes
// the raw pixels into a pipe before it answers the call, so the pipe is read
// on a thread of its own while the call waits.  Status 1 on any failure,
// with one line saying why.
#include <QCoreApplication>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QImage>
#include <QVariantMap>

#include <stdio.h>
#include <unistd.h>

#include <thread>
#include <vector>

static int fail(const char *what)
{
    fprintf(stderr, "kwin_shot: %s\n", what);
    return 1;
}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 2 || argc > 3)
        return fail("usage: kwin_shot FILE.png [X,Y,W,H]");
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return fail("no pipe");
    std::vector<unsigned char> bytes;
    std::thread reader([&] {
        unsigned char buffer[65536];
        ssize_t n;
        while ((n = read(pipe_ends[0], buffer, sizeof buffer)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
    });
    QDBusInterface kwin("org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2");
    QDBusReply<QVariantMap> reply =
        kwin.call("CaptureWorkspace", QVariantMap(),
                  QVariant::fromValue(QDBusUnixFileDescriptor(pipe_ends[1])));
    close(pipe_ends[1]);
    reader.join();
    close(pipe_ends[0]);
    if (!reply.isValid())
        return fail(qPrintable("CaptureWorkspace: " + reply.error().message()));
    QVariantMap answer = reply.value();
    int width = answer.value("width").toInt(), height = answer.value("height").toInt();
    int stride = answer.value("stride").toInt();
    auto format = (QImage::Format)answer.value("format").toInt();
    if (width <= 0 || height <= 0 || (size_t)stride * height > bytes.size())
        return fail("the pipe held fewer bytes than the picture's size");
    QImage image(bytes.data(), width, height, stride, format);
    if (argc == 3) {
        int x, y, w, h;
        if (sscanf(argv[2], "%d,%d,%d,%d", &x, &y, &w, &h) != 4)
            return fail("a rectangle is X,Y,W,H");
        image = image.copy(x, y, w, h);
    }
    if (!image.convertToFormat(QImage::Format_RGB888).save(argv[1], "PNG"))
        return fail("cannot write the PNG");
    return 0;
}

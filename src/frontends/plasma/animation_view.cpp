// AnimationView (animation_view.h): one target of the Qt Quick platform.
// The item attaches its target once it is in a window and detaches it when
// it leaves or goes; at each sync of its window it takes the newest frame
// into a texture node, and after the window's swap it lets the next frame be
// drawn.
#include "src/frontends/plasma/animation_view.h"

#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>

#include "src/display/platform_qtquick.h"
#include "src/frontends/plasma/wallpaper_run.h"

AnimationView::AnimationView(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    WallpaperRun &run = WallpaperRun::instance();
    connect(&run, &WallpaperRun::failed, this, [this](const QString &why) {
        if (slot >= 0)
            set_failure(why);
    });
    connect(&run, &WallpaperRun::restarted, this, [this] { set_failure(QString()); });
    connect(this, &QQuickItem::visibleChanged, this, [this] {
        if (slot >= 0)
            qtquick_set_visible(slot, isVisible());
    });
}

AnimationView::~AnimationView()
{
    detach();
}

void AnimationView::setMaxFps(int fps)
{
    if (fps < 0)
        fps = 0;
    if (fps == max_fps)
        return;
    max_fps = fps;
    if (slot >= 0)
        qtquick_set_max_fps(slot, max_fps);
    emit maxFpsChanged();
}

int AnimationView::frames() const
{
    return slot >= 0 ? (int)qtquick_frames(slot) : 0;
}

void AnimationView::set_failure(const QString &why)
{
    if (why == failure_line)
        return;
    failure_line = why;
    emit failedChanged();
    update();
}

void AnimationView::attach(QQuickWindow *window)
{
    detach();
    slot = qtquick_attach(this);
    if (slot < 0) {
        set_failure(QStringLiteral("more than %1 views at once").arg(QTQUICK_MAX_TARGETS));
        return;
    }
    qtquick_set_max_fps(slot, max_fps);
    qtquick_set_visible(slot, isVisible());
    send_size();
    // On the scene graph's thread, right after the swap: by value, since the
    // item may be going on the GUI thread meanwhile.
    int target = slot;
    swapped = connect(
        window, &QQuickWindow::frameSwapped, window, [target] { qtquick_frame_swapped(target); },
        Qt::DirectConnection);
    WallpaperRun &run = WallpaperRun::instance();
    run.start();
    if (!run.failure().isEmpty())
        set_failure(run.failure());
}

void AnimationView::detach()
{
    if (slot < 0)
        return;
    disconnect(swapped);
    qtquick_detach(slot);
    slot = -1;
    WallpaperRun::instance().stop_if_unused();
}

void AnimationView::send_size()
{
    if (slot < 0 || !window())
        return;
    qreal ratio = window()->effectiveDevicePixelRatio();
    qtquick_resize(slot, qRound(width() * ratio), qRound(height() * ratio));
}

void AnimationView::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange) {
        if (value.window)
            attach(value.window);
        else
            detach();
    }
    QQuickItem::itemChange(change, value);
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
void AnimationView::geometryChange(const QRectF &now, const QRectF &before)
{
    QQuickItem::geometryChange(now, before);
    send_size();
}
#else
void AnimationView::geometryChanged(const QRectF &now, const QRectF &before)
{
    QQuickItem::geometryChanged(now, before);
    send_size();
}
#endif

// The newest frame in a texture node, the frame's rows bottom first as
// OpenGL leaves them; pixel for pixel (no filtering) and opaque.
QSGNode *AnimationView::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGSimpleTextureNode *>(old);
    int width = 0, height = 0;
    unsigned int texture =
        slot >= 0 && failure_line.isEmpty() ? qtquick_take_frame(slot, &width, &height) : 0;
    if (!texture) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new QSGSimpleTextureNode;
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Nearest);
        node->setTextureCoordinatesTransform(QSGSimpleTextureNode::MirrorVertically);
    }
    QSGTexture *shown = node->texture();
    QSize size(width, height);
    if (!shown || shown->comparisonKey() != (qint64)texture || shown->textureSize() != size) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        node->setTexture(QNativeInterface::QSGOpenGLTexture::fromNative(texture, window(), size));
#else
        node->setTexture(window()->createTextureFromNativeObject(QQuickWindow::NativeObjectTexture,
                                                                 &texture, 0, size));
#endif
        node->texture()->setFiltering(QSGTexture::Nearest);
    }
    node->setRect(boundingRect());
    return node;
}

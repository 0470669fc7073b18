// AnimationView, the QML item that shows the animation (animation_view.cpp):
// it fills itself with the frames the wallpaper's run draws for it, at its
// own size in pixels, at most maxFps frames a second (0: as often as its
// window draws).  When the run cannot go (a data file missing, no OpenGL
// context) it shows nothing, and `failed` and `failure` say why.
#ifndef SHELLWAVE_ANIMATION_VIEW_H
#define SHELLWAVE_ANIMATION_VIEW_H

#include <QQuickItem>
#include <QString>

class AnimationView : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int maxFps READ maxFps WRITE setMaxFps NOTIFY maxFpsChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(QString failure READ failure NOTIFY failedChanged)
    // Frames drawn for this item so far.
    Q_PROPERTY(int frames READ frames)
  public:
    AnimationView(QQuickItem *parent = nullptr);
    ~AnimationView() override;

    int maxFps() const
    {
        return max_fps;
    }
    void setMaxFps(int fps);
    bool failed() const
    {
        return !failure_line.isEmpty();
    }
    QString failure() const
    {
        return failure_line;
    }
    int frames() const;

  signals:
    void maxFpsChanged();
    void failedChanged();

  protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    void geometryChange(const QRectF &now, const QRectF &before) override;
#else
    void geometryChanged(const QRectF &now, const QRectF &before) override;
#endif

  private:
    void attach(QQuickWindow *window);
    void detach();
    void send_size();
    void set_failure(const QString &why);

    int slot = -1;
    int max_fps = 0;
    QString failure_line;
    QMetaObject::Connection swapped;
};

#endif

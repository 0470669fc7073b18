// The QML module org.shellwave.wallpaper: the AnimationView item, which the
// Plasma wallpaper's QML shows.
#include <QQmlExtensionPlugin>
#include <QtQml>

#include "src/frontends/plasma/animation_view.h"

class ShellwaveWallpaperPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)
  public:
    void registerTypes(const char *uri) override
    {
        qmlRegisterType<AnimationView>(uri, 1, 0, "AnimationView");
    }
};

#include "plugin.moc"

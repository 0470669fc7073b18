// The wallpaper package's QML loaded the way each Plasma loads it, without
// Plasma: the main file of Plasma 5 (a plain root item, the configuration
// through the `wallpaper` object) and of Plasma 6 (a WallpaperItem root, here
// a stand-in from tests/plasma/standins, with a configuration of its own),
// each beside the package's shared files, with the built QML module; and the
// configuration page.  Checks that each loads without a warning, that its
// AnimationView follows the configuration's MaxFps as it changes, and that
// the page's cfg_MaxFps reaches its spin box.
//   load_package PACKAGE_DIR MAIN5 MAIN6 MODULE_DIR STANDINS_DIR
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QTemporaryDir>

#include <stdio.h>

static int passes, failures;
static void check(bool ok, const QString &what)
{
    printf("%s: %s\n", ok ? "ok" : "FAIL", qPrintable(what));
    (ok ? passes : failures)++;
}

static QStringList warnings;
static void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Kirigami's notice that no desktop style is installed for it, which
    // Plasma itself prints too, is about the machine, not the page.
    if (type != QtDebugMsg && type != QtInfoMsg && !message.contains("Kirigami platform plugin"))
        warnings << message;
}

// The package's ui folder with main as its main.qml, in a folder of its own.
static QString stage(const QString &package, const QString &main, QTemporaryDir &dir)
{
    QString ui = dir.path() + "/contents/ui";
    QDir().mkpath(ui);
    for (const QString &name : QDir(package + "/contents/ui").entryList({"*.qml"}))
        QFile::copy(package + "/contents/ui/" + name, ui + "/" + name);
    QFile::copy(main, ui + "/main.qml");
    return ui + "/main.qml";
}

static QQuickItem *view_in(QObject *root)
{
    for (QQuickItem *item : root->findChildren<QQuickItem *>()) {
        if (item->inherits("AnimationView"))
            return item;
    }
    return nullptr;
}

static void load_main(const char *plasma, const QString &package, const QString &main, bool six,
                      const QStringList &imports)
{
    QTemporaryDir dir;
    QQmlEngine engine;
    for (const QString &path : imports)
        engine.addImportPath(path);
    QQmlPropertyMap configuration;
    configuration.insert("MaxFps", 30);
    QQmlPropertyMap wallpaper;
    wallpaper.insert("configuration", QVariant::fromValue<QObject *>(&configuration));
    if (!six)
        engine.rootContext()->setContextProperty("wallpaper", &wallpaper);
    warnings.clear();
    QQmlComponent component(&engine, QUrl::fromLocalFile(stage(package, main, dir)));
    QObject *root = component.beginCreate(engine.rootContext());
    if (root && six)
        root->setProperty("configuration", QVariant::fromValue<QObject *>(&configuration));
    if (root)
        component.completeCreate();
    check(root && warnings.isEmpty(),
          QString("%1: the main file loads without a warning%2")
                  .arg(plasma, warnings.isEmpty() ? "" : ": " + warnings.join("; ")) +
              (component.isError() ? ": " + component.errorString() : ""));
    if (!root)
        return;
    check(QString(root->metaObject()->className()).startsWith(six ? "WallpaperItem" : "QQuickItem"),
          QString("%1: the root is a %2 (%3)")
              .arg(plasma, six ? "WallpaperItem" : "plain Item", root->metaObject()->className()));
    QQuickItem *view = view_in(root);
    check(view && view->property("maxFps").toInt() == 30,
          QString("%1: the view takes MaxFps 30 from the configuration").arg(plasma));
    configuration.insert("MaxFps", 12);
    emit configuration.valueChanged("MaxFps", 12);
    check(view && view->property("maxFps").toInt() == 12,
          QString("%1: and follows it to 12 (%2)")
              .arg(plasma)
              .arg(view ? view->property("maxFps").toInt() : -1));
    delete root;
}

static void load_config(const QString &package, const QStringList &imports)
{
    QQmlEngine engine;
    for (const QString &path : imports)
        engine.addImportPath(path);
    warnings.clear();
    QQmlComponent component(&engine, QUrl::fromLocalFile(package + "/contents/ui/config.qml"));
    QObject *page = component.create();
    check(page && warnings.isEmpty(),
          "the configuration page loads without a warning" +
              (component.isError() ? ": " + component.errorString() : QString()) +
              (warnings.isEmpty() ? "" : ": " + warnings.join("; ")));
    if (!page)
        return;
    page->setProperty("cfg_MaxFps", 45);
    QObject *spin = nullptr;
    for (QObject *o : page->findChildren<QObject *>()) {
        if (o->inherits("QQuickSpinBox"))
            spin = o;
    }
    check(spin && spin->property("value").toInt() == 45, "its cfg_MaxFps is the spin box's value");
    delete page;
}

int main(int argc, char **argv)
{
    if (argc != 6) {
        fprintf(stderr, "usage: load_package PACKAGE_DIR MAIN5 MAIN6 MODULE_DIR STANDINS_DIR\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    qInstallMessageHandler(collect);
    QString package = argv[1];
    load_main("Plasma 5", package, argv[2], false, {argv[4]});
    load_main("Plasma 6 (stand-in)", package, argv[3], true, {argv[4], argv[5]});
    load_config(package, {argv[4]});
    printf("%d passed, %d failed\n", passes, failures);
    return failures == 0 ? 0 : 1;
}

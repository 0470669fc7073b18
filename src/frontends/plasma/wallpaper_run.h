// The wallpaper's run (wallpaper_run.cpp): one thread per process that runs
// the animation's set-up and frame loop over the Qt Quick platform for every
// AnimationView item there is, started by the first item and ended when the
// last one goes.  Everything here is called on the GUI thread.
#ifndef SHELLWAVE_WALLPAPER_RUN_H
#define SHELLWAVE_WALLPAPER_RUN_H

#include <QObject>
#include <QString>

// Tells the items, on the GUI thread, how the run fares.
class WallpaperRun : public QObject
{
    Q_OBJECT
  public:
    static WallpaperRun &instance();
    // Starts the run if none is going (a stop that is under way is waited
    // for first).  Without the process's shared OpenGL context it fails.
    void start();
    // Ends the run once no item is attached any more, and waits for it.
    void stop_if_unused();
    // The last failure, if the run could not start or went on no further.
    QString failure() const
    {
        return last_failure;
    }
    // From the run's thread, queued: the run has ended on a failure.
    void report(const QString &why);
    // Waits for the run's thread to end, if one has run.
    void join();

  signals:
    // The run failed (one line, already in the log): the items fall back.
    void failed(const QString &why);
    // A run is going again after a lost context: frames come again.
    void restarted();

  private:
    QString last_failure;
};

#endif

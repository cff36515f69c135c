#pragma once

#include "desktop.h"

#include <QFile>
#include <QHash>

// mutter as a nested Wayland compositor (no Xwayland) in a window filling an
// X server of its own, which takes xdotool's input there, on a session bus
// of its own (dbus-run-session). mutter offers no window list or
// screenshot without a shell, so what it says about windows comes from its
// own verbose log: the geometry it settles on for each move or resize, and
// each maximise and unmaximise it carries out. Windows are named as mutter
// names them in that log (W0, W1, ...), in the order it shows them; the log
// has no titles, so a title goes to the next new window of a store window's
// size, and a window once forgotten is never named again.
class MutterWaylandDesktop : public Desktop
{
    Q_OBJECT
public:
    explicit MutterWaylandDesktop(QObject *parent = nullptr);
    ~MutterWaylandDesktop() override { stop(); }

    QString missing() const override;
    // Its Wayland socket is in XDG_RUNTIME_DIR.
    bool start() override;
    bool stop() override;
    qint64 processId() const override { return m_compositor.pid(); }
    QString logTail() override;

    QString window(const QString &title) override;
    void forgetWindows() override;
    // The geometry mutter settled on last, and the one it started that
    // change from; null when it has none yet.
    QRect frame(const QString &window) override { return lastChange(window).second; }
    QRect frameBefore(const QString &window) override { return lastChange(window).first; }
    bool isMaximised(const QString &window) override { return maximisedCount(window) > restoredCount(window); }
    int maximisedCount(const QString &window) override { return count(QStringLiteral("WINDOW_OPS: Maximizing ") + window); }
    int restoredCount(const QString &window) override { return count(QStringLiteral("WINDOW_OPS: Unmaximizing ") + window); }
    // mutter's word comes before the program has drawn the window at its
    // new size.
    int drawDelayMs() const override { return 700; }

private:
    // Windows mutter has shown and placed, oldest first.
    QStringList windows();
    void readLog();
    int count(const QString &lineEnd);
    QPair<QRect, QRect> lastChange(const QString &window);

    DesktopProcess m_compositor;
    QFile m_compositorLog;
    QByteArray m_partial;
    // Only the topics this class reads are kept: a verbose mutter logs
    // every frame it draws.
    QStringList m_log;
    QHash<QString, QString> m_titled;
    QStringList m_gone;
};

#pragma once

#include "desktop.h"

// sway with the pixman renderer on its X11 backend, in a window filling an
// X server of its own: the backend gives it a pointer, which takes xdotool's
// input there (on its headless backend sway has no input device, and no
// client gets a pointer, whatever its seat commands do). Every window
// floats, as a tiled one would be sized by the layout. sway refuses to run
// as root, so under root it runs as nobody, in a runtime folder of
// nobody's; clients reach it through the absolute path of its socket.
class SwayDesktop : public Desktop
{
    Q_OBJECT
public:
    explicit SwayDesktop(QObject *parent = nullptr);
    ~SwayDesktop() override { stop(); }

    QString missing() const override;
    bool start() override;
    bool stop() override;
    qint64 processId() const override { return m_sway.pid(); }
    QString logTail() override { return m_sway.logTail(); }

    // The output, by sway's word.
    QRect screen() override;
    QString window(const QString &title) override;
    QRect frame(const QString &window) override;
    // grim, through the screencopy protocol.
    QImage screenshot() override;

private:
    // swaymsg against this sway; its standard output.
    QByteArray swaymsg(const QStringList &arguments) const;
    // Top-level windows by title.
    QHash<QString, QRect> windowFrames() const;

    DesktopProcess m_sway;
    QString m_ipcSocket;
};

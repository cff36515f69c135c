#pragma once

#include "desktop.h"

#include <QProcess>
#include <QString>

// One X11 window manager (openbox, mutter in its X11 mode, or xfwm4 without
// its compositor) on an X server of its own (Xvfb, 1280x1024), so that
// tests beside it neither cover its windows nor take its input. Ready once
// the root window names the manager as the supporting one, since the root
// keeps the check window of a manager that is gone.
class X11Desktop : public Desktop
{
    Q_OBJECT
public:
    X11Desktop(const QString &name, const QString &manager, QObject *parent = nullptr);
    ~X11Desktop() override;

    QString missing() const override;
    bool start() override;
    bool stop() override;
    qint64 processId() const override { return m_managerPid; }

    QRect screen() override { return QRect(0, 0, 1280, 1024); }
    QString window(const QString &title) override;
    QRect frame(const QString &window) override;
    bool isMaximised(const QString &window) override;

    bool moveTo(const QPoint &to) override
    {
        return xdotool({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
    }
    bool press() override { return xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}); }
    bool release() override { return xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}); }
    bool click(const QPoint &at) override;
    bool doubleClick(const QPoint &at) override;
    bool drag(const QPoint &from, const QPoint &to) override;
    QImage screenshot() override;

protected:
    QList<QPair<QByteArray, QByteArray>> environment() const override;

private:
    bool startServer();
    bool startManager(int timeoutMs);
    // The name the manager gives itself on its check window.
    QString announcedName() const;
    // The name on the root window's current check window; empty when none.
    QString runningName() const;
    QString xprop(const QStringList &arguments) const;
    static bool xdotool(const QStringList &arguments);

    const QString m_manager;
    QProcess m_server;
    QString m_display;
    QProcess m_process;
    // mutter and xfwm4 run under dbus-run-session, which passes no signal on:
    // the manager's own process id, to end it by.
    qint64 m_managerPid = 0;
};

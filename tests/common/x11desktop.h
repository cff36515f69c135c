#pragma once

#include "desktop.h"

// One X11 window manager (openbox, mutter in its X11 mode, or xfwm4 without
// its compositor) on an X server of its own, so that tests beside it
// neither cover its windows nor take its input. Ready once the root window
// names the manager as the supporting one, since the root keeps the check
// window of a manager that is gone.
class X11Desktop : public Desktop
{
    Q_OBJECT
public:
    X11Desktop(const QString &name, const QString &manager, QObject *parent = nullptr);
    ~X11Desktop() override { stop(); }

    QString missing() const override;
    bool start() override;
    bool stop() override;
    qint64 processId() const override { return m_process.pid(); }
    QString logTail() override { return m_process.logTail(); }

    QString window(const QString &title) override;
    QRect frame(const QString &window) override;
    bool isMaximised(const QString &window) override;
    QImage screenshot() override;

private:
    bool startManager();
    // The name on the root window's current check window; empty when none.
    QString runningName() const;
    QString xprop(const QStringList &arguments) const;

    const QString m_manager;
    DesktopProcess m_process;
};

#pragma once

#include "desktopprocess.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A desktop that a whole-program test starts of its own, puts the program on
// and drives with real input: an X11 window manager or a Wayland compositor.
// What one cannot do, or does its own way, it says through its
// capabilities, so that one test runs one flow on all of them.
class Desktop : public QObject
{
    Q_OBJECT
public:
    enum Capability {
        // Real pointer input reaches the program's windows.
        PointerInput = 0x1,
        // It says where each window is.
        WindowFrames = 0x2,
        Screenshots = 0x4,
        // It carries out a window's maximise request (sway keeps floating
        // windows as they are).
        HonoursMaximise = 0x8,
        // X11: the program places its windows, the manager keeps window
        // states, the focus and the stacking order (EWMH), which xprop and
        // xdotool read, and xdotool types.
        WindowManagement = 0x10,
        // Its log tells each change it made to a window (mutter on Wayland).
        LogsWindowChanges = 0x20,
    };
    Q_DECLARE_FLAGS(Capabilities, Capability)

    static QStringList names();
    // nullptr for a name it does not know.
    static Desktop *create(const QString &name, QObject *parent = nullptr);

    QString name() const { return m_name; }
    Capabilities capabilities() const { return m_capabilities; }
    bool has(Capability capability) const { return m_capabilities.testFlag(capability); }

    // What this machine lacks to run it; empty when nothing.
    virtual QString missing() const = 0;
    virtual bool start() = 0;
    // True when everything it started has gone.
    virtual bool stop() = 0;
    // The process that is the desktop (the manager, the compositor).
    virtual qint64 processId() const = 0;
    // For failure messages: what it said last.
    virtual QString logTail() = 0;

    // Points this process, and every program it starts from now on, at this
    // desktop and away from any other: at its Wayland socket, if it has one,
    // and at its X server, whose input xdotool gives.
    void enter() const;

    virtual QRect screen() { return QRect(0, 0, 1280, 1024); }
    // Its name for the program's top-level window titled title, once it
    // shows one; empty before. One that names no windows answers title.
    virtual QString window(const QString &title) { return title; }
    // Between tests: the windows named so far are gone.
    virtual void forgetWindows() {}
    // Where it has the window; null when it does not say.
    virtual QRect frame(const QString &) { return QRect(); }
    virtual bool isMaximised(const QString &) { return false; }
    // LogsWindowChanges: the frame the window had before the last change,
    // and how often it was maximised and restored.
    virtual QRect frameBefore(const QString &) { return QRect(); }
    virtual int maximisedCount(const QString &) { return 0; }
    virtual int restoredCount(const QString &) { return 0; }
    // Some desktops report a window's new size before the program has drawn
    // it there; a click at once could land on the old picture.
    virtual int drawDelayMs() const { return 0; }

    // PointerInput, through xdotool; each returns once the desktop has it.
    bool moveTo(const QPoint &to);
    bool click(const QPoint &at);
    bool doubleClick(const QPoint &at);
    // Press at from, a small first step (where a move or resize by the
    // desktop begins), the way to to in steps, a pause, release.
    bool drag(const QPoint &from, const QPoint &to);

    // Screenshots: the whole screen.
    virtual QImage screenshot() { return QImage(); }

protected:
    Desktop(const QString &name, Capabilities capabilities, QObject *parent);
    // The first of programs not installed; else, for a Wayland desktop, Qt's
    // Wayland platform, which the program needs there, when it is not.
    static QString missingProgram(const QStringList &programs, bool wayland);
    // An Xvfb of 1280x1024 on the first free display from :0 up, which it
    // names itself: no race with servers that start beside it, and none
    // with xvfb-run -a, which counts from :99.
    bool startXServer();
    // Names m_socket, in XDG_RUNTIME_DIR, for a compositor to make.
    void nameSocket();
    bool waitForSocket(DesktopProcess &compositor);
    // A short-lived program's standard output, run to its end.
    static QByteArray output(const QString &program, const QStringList &arguments,
                             const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                             const QString &folder = QString());

    // Its logs, sockets and settings.
    const QTemporaryDir m_folder;
    DesktopProcess m_server;
    // ":1"; empty without an X server.
    QString m_display;
    // Wayland: the compositor's socket.
    QString m_socket;

private:
    const QString m_name;
    const Capabilities m_capabilities;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Desktop::Capabilities)

#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

// A desktop that a whole-program test starts of its own, puts the program on
// and drives with real input: an X11 window manager on an X server of its
// own, or a headless Wayland compositor. What one cannot do, or does its own
// way, it says through its capabilities, so that one test runs one flow on
// all of them.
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

    // Every name create() knows.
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
    virtual QString logTail() { return QString(); }

    // Points this process, and every program it starts from now on, at this
    // desktop and away from any other. The window and pointer calls of an
    // X11 desktop go through xdotool: they reach the desktop entered last.
    void enter() const;

    virtual QRect screen() = 0;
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

    // PointerInput. Each returns once the desktop has the input.
    virtual bool moveTo(const QPoint &) { return false; }
    virtual bool press() { return false; }
    virtual bool release() { return false; }
    virtual bool click(const QPoint &) { return false; }
    virtual bool doubleClick(const QPoint &) { return false; }
    // Press at from, a small first step (where a move or resize by the
    // desktop begins), the way to to in steps, a pause, release.
    virtual bool drag(const QPoint &, const QPoint &) { return false; }

    // Screenshots: the whole screen.
    virtual QImage screenshot() { return QImage(); }

protected:
    Desktop(const QString &name, Capabilities capabilities, QObject *parent);
    // What a program needs to find it; an empty value unsets a variable.
    virtual QList<QPair<QByteArray, QByteArray>> environment() const = 0;
    // Empty when Qt's Wayland platform is installed, which the program needs
    // on a compositor.
    static QString missingWaylandPlatform();

private:
    const QString m_name;
    const Capabilities m_capabilities;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Desktop::Capabilities)

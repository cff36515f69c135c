#pragma once

#include "desktop.h"
#include "virtualpointer.h"

#include <QTemporaryDir>

#include <sys/types.h>

// sway on its headless backend with the pixman renderer: a real Wayland
// desktop without a screen or input devices; every window floats, as a
// tiled one would be sized by the layout, and input comes from the test
// tree's virtual pointer. sway refuses to run as root, so under root it runs
// as nobody, in a runtime folder of nobody's; clients (the test, the
// program, grim) reach it through the absolute path of its socket. Started
// with fork and exec, so that it can be there before a test's own
// application connects at its creation.
class SwayDesktop : public Desktop
{
    Q_OBJECT
public:
    explicit SwayDesktop(QObject *parent = nullptr);
    ~SwayDesktop() override;

    QString missing() const override;
    // Waits for its socket and its command socket.
    bool start() override;
    bool stop() override;
    qint64 processId() const override { return m_pid; }
    QString logTail() override;

    // The output, by sway's word.
    QRect screen() override;
    QString window(const QString &title) override;
    QRect frame(const QString &window) override;

    bool moveTo(const QPoint &to) override { return m_pointer.move(to); }
    bool press() override { return m_pointer.press(); }
    bool release() override { return m_pointer.release(); }
    bool click(const QPoint &at) override { return m_pointer.click(at); }
    bool doubleClick(const QPoint &at) override { return m_pointer.doubleClick(at); }
    bool drag(const QPoint &from, const QPoint &to) override { return m_pointer.drag(from, to); }
    // grim, through the screencopy protocol.
    QImage screenshot() override;

protected:
    QList<QPair<QByteArray, QByteArray>> environment() const override;

private:
    bool startCompositor();
    bool waitForSockets(int timeoutMs);
    bool isRunning();
    // swaymsg against this sway; its standard output.
    QByteArray swaymsg(const QStringList &arguments) const;
    // Top-level windows by title.
    QHash<QString, QRect> windowFrames() const;

    QTemporaryDir m_runtime;
    pid_t m_pid = -1;
    QString m_socket;
    QString m_ipcSocket;
    VirtualPointer m_pointer;
};

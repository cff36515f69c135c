#pragma once

#include "desktop.h"

#include <QProcess>

// weston on its headless backend with the pixman renderer (1280x1024), its
// socket in XDG_RUNTIME_DIR. It takes no input from outside and names no
// windows; screenshots come from its own screenshooter.
class WestonDesktop : public Desktop
{
    Q_OBJECT
public:
    explicit WestonDesktop(QObject *parent = nullptr);
    ~WestonDesktop() override;

    QString missing() const override;
    bool start() override;
    bool stop() override;
    qint64 processId() const override { return m_pid; }
    QString logTail() override { return QString::fromUtf8(m_weston.readAll().right(4000)); }

    QRect screen() override { return QRect(0, 0, 1280, 1024); }
    QImage screenshot() override;

protected:
    QList<QPair<QByteArray, QByteArray>> environment() const override;

private:
    QProcess m_weston;
    QString m_socket;
    qint64 m_pid = 0;
};

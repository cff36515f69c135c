#pragma once

#include "desktop.h"

// weston on its headless backend with the pixman renderer (1280x1024), its
// socket in XDG_RUNTIME_DIR. It takes no input from outside and names no
// windows; screenshots come from its own screenshooter.
class WestonDesktop : public Desktop
{
    Q_OBJECT
public:
    explicit WestonDesktop(QObject *parent = nullptr);
    ~WestonDesktop() override { stop(); }

    QString missing() const override;
    bool start() override;
    bool stop() override { return m_weston.stop(); }
    qint64 processId() const override { return m_weston.pid(); }
    QString logTail() override { return m_weston.logTail(); }
    QImage screenshot() override;

private:
    DesktopProcess m_weston;
};

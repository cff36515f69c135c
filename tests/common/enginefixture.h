#pragma once

#include "testenvironment.h"
#include "testhttpserver.h"

#include <QObject>
#include <QStringList>

class VServer;

// The engine in this process as the program starts it, under a
// configuration of its own (key 35 names the launcher's server), with a page
// server carrying the shared test pages and, when asked for, the launcher's
// end of the channel keeping every message that reaches it.
class EngineFixture : public QObject
{
    Q_OBJECT
public:
    EngineFixture();
    ~EngineFixture() override;

    // config: lines after key 35's; launcher: listen as the launcher too.
    bool start(const QString &launcherName, bool launcher, const QString &moreConfig = QString());

    // Writes key 35 and the given lines again.
    void writeConfig(const QString &moreConfig) const;

    TestEnvironment &env() { return *m_env; }
    TestHttpServer server;
    QStringList launcherMessages;

private:
    TestEnvironment *m_env = nullptr;
    QString m_launcherName;
    VServer *m_launcher = nullptr;
};

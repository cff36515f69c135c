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

    // The engine and the page server; moreConfig: lines after key 35's.
    bool start(const QString &launcherName, const QString &moreConfig = QString());
    // The launcher's end of the channel, under the name start() was given.
    bool listenAsLauncher();

    // Writes key 35 and the given lines again.
    void writeConfig(const QString &moreConfig) const;

    TestHttpServer server;
    QStringList launcherMessages;

private:
    TestEnvironment *m_env = nullptr;
    QString m_launcherName;
    VServer *m_launcher = nullptr;
};

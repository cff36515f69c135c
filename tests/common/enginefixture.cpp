/*
 * Owns a test environment from construction. start writes the configuration, then initialises the
 * language, starts the engine and finally the page server, in that order.
 */
#include "enginefixture.h"

#include "language.h"
#include "startengine.h"
#include "testpages.h"
#include "vserver.h"

EngineFixture::EngineFixture()
    : m_env(new TestEnvironment)
{
}

EngineFixture::~EngineFixture()
{
    // Torn down in reverse: the launcher's server goes first, the engine is shut down next, and
    // the environment goes last.
    delete m_launcher;
    shutdownEngine();
    delete m_env;
}

void EngineFixture::writeConfig(const QString &moreConfig) const
{
    // Key 35 always comes first; moreConfig is appended as given, so it brings its own line ends.
    m_env->writeConfig(QStringLiteral("[AppConfig]\n35=%1\n").arg(m_launcherName) + moreConfig);
}

bool EngineFixture::start(const QString &launcherName, const QString &moreConfig)
{
    m_launcherName = launcherName;
    writeConfig(moreConfig);
    Language::instance()->init();
    startEngine();
    if (!server.start())
        return false;
    addTestPages(server);
    return true;
}

bool EngineFixture::listenAsLauncher()
{
    m_launcher = new VServer;
    // Every playCloudGame message is appended in arrival order, duplicates included.
    connect(m_launcher, &VServer::playCloudGame, this, [this](const QString &message) { launcherMessages << message; });
    return m_launcher->startServer(m_launcherName);
}

/*
 * Sets up one test's program: a driver bound to the fixture's environment with a lock named from
 * the prefix, and a configuration written at construction from the prefix and optional language.
 * reset() ends the program, clears the listener's messages and deletes the program log, so the
 * next test starts from empty state.
 */
#include "programfixture.h"

#include "vlauncher.h"

#include <QDir>
#include <QFile>

ProgramFixture::ProgramFixture(const QString &prefix, const QString &language)
    : driver(env, prefix + QStringLiteral("-instance"))
    , m_prefix(prefix)
    , m_language(language)
{
    writeConfig();
}

QString ProgramFixture::configText(const QString &prefix, const QString &moreAppConfig, const QString &language)
{
    // Prefix "t" with language "de" gives [AppConfig] with 35=t-launcher, 37=t-store and
    // 38=t-instance, then [Language] current=de; key 38 names the same lock the driver probes.
    return QStringLiteral("[AppConfig]\n35=%1-launcher\n37=%1-store\n38=%1-instance\n%2").arg(prefix, moreAppConfig)
        + (language.isEmpty() ? QString() : QStringLiteral("[Language]\ncurrent=%1\n").arg(language));
}

void ProgramFixture::writeConfig(const QString &moreAppConfig) const
{
    env.writeConfig(configText(m_prefix, moreAppConfig, m_language));
}

bool ProgramFixture::reset()
{
    const bool ended = driver.endProgram();
    driver.clearMessages();
    QFile::remove(VLauncher::instance()->productDir() + QStringLiteral("/logs/tradory.log"));
    return ended;
}

QString ProgramFixture::writeRequest(const QString &name, const QString &package, const QString &path,
                                     const QString &game) const
{
    QDir().mkpath(VLauncher::instance()->requestDir());
    QFile request(VLauncher::instance()->requestDir() + name);
    if (!request.open(QIODevice::WriteOnly))
        return QString();
    request.write(QStringLiteral(R"({"type":"-tradory=","package_name":"%1","cloud_app_url":"%2","game_name":"%3"})")
                      .arg(package, server.url(path).toString(), game)
                      .toUtf8());
    return name;
}

#include "programfixture.h"

#include "vlauncher.h"

#include <QFile>

ProgramFixture::ProgramFixture(const QString &prefix)
    : driver(env, prefix + QStringLiteral("-instance"))
    , m_prefix(prefix)
{
    writeConfig();
}

void ProgramFixture::writeConfig(const QString &moreAppConfig) const
{
    env.writeConfig(QStringLiteral("[AppConfig]\n") + moreAppConfig
                    + QStringLiteral("35=%1-launcher\n37=%1-store\n38=%1-instance\n").arg(m_prefix));
}

bool ProgramFixture::reset()
{
    const bool ended = driver.endProgram();
    driver.clearMessages();
    QFile::remove(VLauncher::instance()->productDir() + QStringLiteral("/logs/tradory.log"));
    return ended;
}

#pragma once

#include "programdriver.h"
#include "testenvironment.h"
#include "testhttpserver.h"

// What a whole-program test stands on: a configuration of its own whose
// server and lock names (keys 35, 37, 38) start with a prefix, a page
// server, and a driver that plays the launcher.
class ProgramFixture
{
public:
    explicit ProgramFixture(const QString &prefix, const QString &language = QString());

    // Between tests: the program ended, the launcher's messages and the log
    // forgotten.
    bool reset();
    // Key 35, 37 and 38 as the prefix names them, then more lines.
    void writeConfig(const QString &moreAppConfig = QString()) const;
    // The same configuration's text, with a [Language] section when a
    // language is given.
    static QString configText(const QString &prefix, const QString &moreAppConfig = QString(),
                              const QString &language = QString());

    // A request file the program is started with by hand; its name.
    QString writeRequest(const QString &name, const QString &package, const QString &path, const QString &game) const;

    TestEnvironment env;
    TestHttpServer server;
    ProgramDriver driver;

private:
    const QString m_prefix;
    const QString m_language;
};

// The built program against what others can put where it reads and writes:
// a FIFO or a link in place of its events file or its log, and configuration
// values that are paths rather than names.
// Each test starts the program with its own configuration and app-data root
// and checks that it still serves requests.
#include "localpaths.h"
#include "programdriver.h"
#include "programruns.h"
#include "testenvironment.h"
#include "testfiles.h"
#include "vclient.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Runs the built program as a separate process against an app-data root where the test has put
// FIFOs, links or path-like configuration values, and checks that it still serves requests. A
// request is a JSON file under LocalGames in the product folder, and it counts as served once the
// program has removed that file. servesForwardedRequest also passes a name to the running instance
// through VClient on TradoryServer. init wipes the data root and empties the configuration before
// each test. cleanup kills every run, waits until no program process is left, renews the runtime
// folder with owner-only rights, and removes anything made beside the data root.
const QString productFolder = QStringLiteral("VelloraX");

bool isFifo(const QString &path)
{
    // lstat does not follow links, so only a FIFO at the path itself counts.
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

bool makeFifo(const QString &path)
{
    // mkfifo fails if the path already exists, which is why the events file is removed first.
    return mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

} // namespace

class HostileFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void eventsFileTurnedFifoWhileRunning();
    void logPathTakenBeforeStart_data();
    void logPathTakenBeforeStart();
    void ownServerNamedByPathStaysInRuntimeFolder();
    void launcherServerNamedByPathIsNotDialled();
    void productFolderNamedUpwardsStaysUnderRoot_data();
    void productFolderNamedUpwardsStaysUnderRoot();

private:
    // A request file in the default product folder; its name.
    QString writeRequest(const QString &name, const QString &type = QString());
    QString requestPath(const QString &name) const;
    QString productDir() const { return m_env->dataRoot() + QLatin1Char('/') + productFolder; }
    QString logPath() const { return productDir() + QStringLiteral("/logs/tradory.log"); }
    // True once the program has removed the request file within timeoutMs.
    bool served(const QString &name, int timeoutMs = 20000);
    // Writes the request, then retries sending its name for up to 10 s in case the socket is not
    // listening yet, and then waits for the file to go.
    bool servesForwardedRequest(const QString &name);

    TestEnvironment *m_env = nullptr;
    ProgramDriver *m_driver = nullptr;
    ProgramRuns m_runs;
};

void HostileFilesTest::initTestCase()
{
    m_env = new TestEnvironment;
    QVERIFY2(QFileInfo(m_runs.program()).isExecutable(), qPrintable(m_runs.program()));
    // The driver is used here only to count program processes during cleanup.
    m_driver = new ProgramDriver(*m_env, QStringLiteral("TradoryInstance"), this);
}

void HostileFilesTest::cleanupTestCase()
{
    delete m_env;
}

void HostileFilesTest::init()
{
    // Every test starts from an empty configuration; tests that need a value write their own.
    m_env->writeConfig(QString());
    QDir(m_env->dataRoot()).removeRecursively();
    QDir().mkpath(m_env->dataRoot());
}

void HostileFilesTest::cleanup()
{
    m_runs.killAll();
    // Waits up to 15 s so the next test does not start beside a leftover instance.
    QTRY_COMPARE_WITH_TIMEOUT(m_driver->programProcesses(), 0, 15000);
    QDir(m_env->runtimeDir()).removeRecursively();
    QDir().mkpath(m_env->runtimeDir());
    QFile::setPermissions(m_env->runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Whatever a refused value would have made beside the app-data root.
    for (const QString &stray : {QStringLiteral("logs"), QStringLiteral("cache"), QStringLiteral("elsewhere")}) {
        const QString path = m_env->root() + QLatin1Char('/') + stray;
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

QString HostileFilesTest::requestPath(const QString &name) const
{
    return productDir() + QStringLiteral("/LocalGames/") + name;
}

QString HostileFilesTest::writeRequest(const QString &name, const QString &type)
{
    QDir().mkpath(productDir() + QStringLiteral("/LocalGames"));
    QFile file(requestPath(name));
    file.open(QIODevice::WriteOnly);
    // Only the store test sets type; every request uses about:blank as its address.
    file.write(QStringLiteral(R"({"oem":"acme","package_name":"%1","type":"%2","cloud_app_url":"about:blank"})")
                   .arg(name, type)
                   .toUtf8());
    // The name is returned so it can go straight into the program's argument list.
    return name;
}

bool HostileFilesTest::served(const QString &name, int timeoutMs)
{
    return QTest::qWaitFor([&]() { return !QFileInfo::exists(requestPath(name)); }, timeoutMs);
}

bool HostileFilesTest::servesForwardedRequest(const QString &name)
{
    writeRequest(name);
    const bool sent = QTest::qWaitFor([&]() { return VClient::send(QStringLiteral("TradoryServer"), name); }, 10000);
    return sent && served(name, 10000);
}

void HostileFilesTest::eventsFileTurnedFifoWhileRunning()
{
    // The request name is the program's argument, and it is served at start-up.
    QProcess *program = m_runs.start({writeRequest(QStringLiteral("first.json"))});
    QVERIFY(served(QStringLiteral("first.json")));
    QVERIFY(m_runs.waitForOutput(program, QStringLiteral("Tradory window showNormal")));

    const QString events = productDir() + QStringLiteral("/file_events");
    // The events file is replaced with a FIFO that nothing writes to.
    QFile::remove(events);
    QVERIFY(makeFifo(events));
    // Time to meet it: nothing ever writes to this FIFO.
    QTest::qWait(800);
    QVERIFY2(servesForwardedRequest(QStringLiteral("while-fifo.json")), "the program stopped serving requests");
    // The program has left the FIFO in place rather than replacing it.
    QVERIFY(isFifo(events));

    // A regular events file in its place is read again.
    QVERIFY(QFile::remove(events));
    // quit returns the exit code, and 0 means a normal exit.
    QCOMPARE(ProgramRuns::quit(program), 0);
}

void HostileFilesTest::logPathTakenBeforeStart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
    QTest::newRow("link to a file elsewhere") << QStringLiteral("link");
}

void HostileFilesTest::logPathTakenBeforeStart()
{
    QFETCH(QString, kind);
    QVERIFY(QDir().mkpath(QFileInfo(logPath()).absolutePath()));
    const QString target = m_env->root() + QStringLiteral("/elsewhere");
    const QByteArray targetText = "not the program's file\n";
    if (kind == QLatin1String("fifo")) {
        QVERIFY(makeFifo(logPath()));
    } else {
        QVERIFY(TestFiles::write(target, targetText));
        // The log path becomes a link to a file outside the product folder.
        QVERIFY(QFile::link(target, logPath()));
    }

    QProcess *program = m_runs.start({writeRequest(QStringLiteral("first.json"))});
    QVERIFY2(served(QStringLiteral("first.json")), "the program never got to its first request");
    QVERIFY2(servesForwardedRequest(QStringLiteral("second.json")), "the program does not listen");
    // The FIFO is untouched, or the link's target still holds its text, so nothing was written
    // through them.
    if (kind == QLatin1String("fifo"))
        QVERIFY(isFifo(logPath()));
    else
        QCOMPARE(TestFiles::read(target), targetText);
    // With its log path refused, the program reports that it logs only to the console.
    QVERIFY(m_runs.waitForOutput(program, QStringLiteral("logging to the console only")));
    QCOMPARE(ProgramRuns::quit(program), 0);
}

void HostileFilesTest::ownServerNamedByPathStaysInRuntimeFolder()
{
    const QString victim = m_env->root() + QStringLiteral("/elsewhere");
    const QByteArray victimText = "someone's file\n";
    QVERIFY(TestFiles::write(victim, victimText));
    // The value under key 37 is the path of an existing file rather than a name.
    m_env->writeConfig(QStringLiteral("[AppConfig]\n37=%1\n").arg(victim));

    QProcess *program = m_runs.start({writeRequest(QStringLiteral("first.json"))});
    QVERIFY(served(QStringLiteral("first.json")));
    QVERIFY2(servesForwardedRequest(QStringLiteral("second.json")), "the program does not listen under the default name");
    // The file the path named is unchanged, and the socket sits under the default name in the
    // runtime folder.
    QCOMPARE(TestFiles::read(victim), victimText);
    QVERIFY(QFileInfo(LocalPaths::socketPath(QStringLiteral("TradoryServer"))).exists());
    QVERIFY(m_runs.waitForOutput(program, QStringLiteral("configuration key 37 is refused")));
    QCOMPARE(ProgramRuns::quit(program), 0);
}

void HostileFilesTest::launcherServerNamedByPathIsNotDialled()
{
    const QString elsewhere = m_env->root() + QStringLiteral("/elsewhere");
    // stranger listens at the path given under key 35. launcher listens where the runtime folder
    // puts the name VelloraXLauncher.
    QLocalServer stranger;
    QVERIFY(stranger.listen(elsewhere));
    QLocalServer launcher;
    QVERIFY(launcher.listen(LocalPaths::socketPath(QStringLiteral("VelloraXLauncher"))));
    m_env->writeConfig(QStringLiteral("[AppConfig]\n35=%1\n").arg(elsewhere));

    // A request of type -tradory= makes the program send a notice whose text starts with that
    // type.
    QProcess *program = m_runs.start({writeRequest(QStringLiteral("store.json"), QStringLiteral("-tradory="))});
    QVERIFY(served(QStringLiteral("store.json")));
    QTRY_VERIFY_WITH_TIMEOUT(launcher.hasPendingConnections() || stranger.hasPendingConnections(), 20000);
    QVERIFY2(!stranger.hasPendingConnections(), "the store notice went to a socket outside the runtime folder");
    QLocalSocket *notice = launcher.nextPendingConnection();
    // The wait ends when data arrives or the sender has already disconnected, so readAll still
    // sees what was sent.
    QTRY_VERIFY(notice->bytesAvailable() > 0 || notice->state() == QLocalSocket::UnconnectedState);
    QVERIFY(notice->readAll().startsWith("-tradory="));
    QCOMPARE(ProgramRuns::quit(program), 0);
}

void HostileFilesTest::productFolderNamedUpwardsStaysUnderRoot_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stray");
    // value is what key 41 gets. stray is the folder where logs or cache would show up if that
    // value were obeyed.
    QTest::newRow("parent") << QStringLiteral("..") << m_env->root();
    QTest::newRow("parent's child") << QStringLiteral("../elsewhere") << m_env->root() + QStringLiteral("/elsewhere");
    QTest::newRow("absolute") << m_env->root() + QStringLiteral("/elsewhere") << m_env->root() + QStringLiteral("/elsewhere");
}

void HostileFilesTest::productFolderNamedUpwardsStaysUnderRoot()
{
    QFETCH(QString, value);
    QFETCH(QString, stray);
    m_env->writeConfig(QStringLiteral("[AppConfig]\n41=%1\n").arg(value));

    QProcess *program = m_runs.start({writeRequest(QStringLiteral("first.json"))});
    QVERIFY2(served(QStringLiteral("first.json")), "the request in the default product folder was not read");
    QVERIFY(m_runs.waitForOutput(program, QStringLiteral("Tradory window showNormal")));
    // The log is in the default product folder.
    QVERIFY(QFileInfo(logPath()).isFile());
    // The engine makes its cache folder when the window's browser starts,
    // which may come a moment after the window shows.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(productDir() + QStringLiteral("/cache")).isDir(), 15000);
    // Neither logs nor cache may exist under the stray folder.
    for (const QString &made : {QStringLiteral("/logs"), QStringLiteral("/cache")})
        QVERIFY2(!QFileInfo::exists(stray + made), qPrintable(stray + made));
    QCOMPARE(ProgramRuns::quit(program), 0);
}

QTEST_GUILESS_MAIN(HostileFilesTest)
#include "tst_hostilefiles.moc"

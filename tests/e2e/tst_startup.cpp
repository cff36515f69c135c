// The program's roles as the launcher meets them: the built executable is
// started with an isolated configuration, and this test plays the primary's
// peer (holding the instance lock and listening) or the second instance.
#include "instancelock.h"
#include "localpaths.h"
#include "filewatcher.h"
#include "programruns.h"
#include "testenvironment.h"
#include "testfiles.h"
#include "unixsocket.h"
#include "vclient.h"
#include "vlauncher.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <unistd.h>

// Each test runs the built program as separate processes through m_runs, and plays its peer itself
// with m_lock and m_primary; cleanup() undoes both.
class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void engineSubProcessCreatesNothing();
    void secondInstanceForwardsLastArgumentAsGiven_data();
    void secondInstanceForwardsLastArgumentAsGiven();
    void secondInstanceWaitsForPrimaryStillStarting();
    void secondInstanceTakesOverFromPrimaryThatNeverListened();
    void primaryUsesFirstArgumentAsGiven();
    void killedPrimaryLeavesNothingThatBlocksTheNext();
    void hundredStartsAtOnceMakeOnePrimary();
    void refusedOwnRequestEndsThePrimary();
    void requestQueuedWhileRefusedPrimaryLeavesIsServed();
    void startsRacingARefusedPrimaryAreAllServed();
    void instanceLockOutlivesTheEngineProfile();
    void launcherToolReturnsWhileProgramRuns();
    void secondInstanceGivesUpOnUnusableSocketPath_data();
    void secondInstanceGivesUpOnUnusableSocketPath();
    void launchArgumentNeverReachesTheEngine();
    void engineTypeSwitchAsLaunchArgumentIsARequestName();
    void sameNameReachesSameFileInBothRoles();

private:
    // Plays a running primary: holds the lock and counts what arrives.
    bool holdInstanceLock() { return m_lock.tryLock(lockName()) == InstanceLock::Result::Acquired; }
    // Listens on the full path from LocalPaths::socketPath(), not the bare name, so the program's
    // peer finds it there; returns false if that path cannot be taken.
    bool listenAsPrimary();
    // Returns one string per connection, each holding everything that connection has sent so far.
    QStringList receivedMessages();
    // Writes a JSON request whose package_name is the file name unless a package is given;
    // hundredStartsAtOnceMakeOnePrimary() gives all its requests one package.
    QString writeRequest(const QString &name, const QString &package = QString());
    // The log read from the isolated data root; the read can come back empty when the program
    // never wrote it.
    QString logText() const { return QString::fromUtf8(TestFiles::read(logPath())); }
    QString logPath() const { return m_env->dataRoot() + QStringLiteral("/VelloraX/logs/tradory.log"); }
    // The lock and server names come from the same configuration the program reads, so the test's
    // lock and socket collide with the program's own.
    static QString lockName() { return VLauncher::instance()->getAppConfigValue(AppConfig::InstanceMutex).toString(); }
    static QString ownServer() { return VLauncher::instance()->getAppConfigValue(AppConfig::OwnServer).toString(); }

    // Set up once in initTestCase() and deleted in cleanupTestCase(); it supplies the isolated
    // runtime and data folders.
    TestEnvironment *m_env = nullptr;
    // Held only while a test plays the running primary, and released in cleanup().
    InstanceLock m_lock;
    QLocalServer *m_primary = nullptr;
    // Sockets accepted by m_primary; the test owns them and deletes them in cleanup().
    QList<QLocalSocket *> m_connections;
    // Tracks every process started through it, so that killAll() in cleanup() can end those still
    // running.
    ProgramRuns m_runs;
};

void StartupTest::initTestCase()
{
    m_env = new TestEnvironment;
    // Fails the whole run at once if the built program is missing, printing the path that was
    // looked for.
    QVERIFY2(QFileInfo(m_runs.program()).isExecutable(), qPrintable(m_runs.program()));
}

void StartupTest::cleanupTestCase()
{
    delete m_env;
}

void StartupTest::init()
{
    // Every test starts with no socket, lock file, log or request left by an earlier one.
    QDir(m_env->runtimeDir()).removeRecursively();
    QDir().mkpath(m_env->runtimeDir());
    // Owner-only read, write and search on the recreated runtime folder.
    QFile::setPermissions(m_env->runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(m_env->dataRoot()).removeRecursively();
}

void StartupTest::cleanup()
{
    // Processes are killed first so none of them reconnects while the test's sockets and server
    // are being deleted.
    m_runs.killAll();
    qDeleteAll(m_connections);
    m_connections.clear();
    delete m_primary;
    m_primary = nullptr;
    m_lock.release();
}

namespace {

// Forwarding needs no display, nor the browser engine behind one; a helper
// must not need one either.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without DISPLAY and QT_QPA_PLATFORM, a start that needed a display could not create one, so
    // an exit of 255 shows that forwarding got by without it.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

} // namespace

bool StartupTest::listenAsPrimary()
{
    m_primary = new QLocalServer;
    if (!m_primary->listen(LocalPaths::socketPath(ownServer())))
        return false;
    connect(m_primary, &QLocalServer::newConnection, this, [this]() {
        // Drains every pending connection on each signal, since several may be queued by the time
        // it fires.
        while (QLocalSocket *socket = m_primary->nextPendingConnection())
            m_connections << socket;
    });
    return true;
}

QStringList StartupTest::receivedMessages()
{
    QStringList messages;
    for (QLocalSocket *socket : qAsConst(m_connections)) {
        // readAll() consumes the data, so earlier reads are kept in the socket's "bytes" property;
        // for example, reads of "la" then "te.json" give "late.json".
        const QByteArray bytes = socket->property("bytes").toByteArray() + socket->readAll();
        socket->setProperty("bytes", bytes);
        messages << QString::fromUtf8(bytes);
    }
    return messages;
}

void StartupTest::engineSubProcessCreatesNothing()
{
    QProcessEnvironment environment = withoutDisplay();
    // The browser process names itself to its helpers; here this test is
    // the helper's parent.
    environment.insert(QStringLiteral("TRADORY_ENGINE_PARENT"), QString::number(QCoreApplication::applicationPid()));
    QProcess helper;
    helper.setProcessEnvironment(environment);
    // Chromium starts its helpers with the browser's switches, --no-sandbox among them.
    helper.start(m_runs.program(), {QStringLiteral("--type=relauncher"), QStringLiteral("--no-sandbox"), QStringLiteral("request.json")});
    // The helper ends with 255 and leaves the runtime folder empty; System is listed so that a
    // socket file would be counted too.
    QCOMPARE(ProgramRuns::runToEnd(&helper), 255);
    QCOMPARE(QDir(m_env->runtimeDir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System), QStringList());
    QVERIFY(!QFileInfo::exists(m_env->dataRoot() + QStringLiteral("/VelloraX")));
}

void StartupTest::secondInstanceForwardsLastArgumentAsGiven_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("forwarded");
    // Only the last argument is forwarded, byte for byte, with its percent escapes left undecoded.
    QTest::newRow("percent escapes kept") << QStringList{QStringLiteral("first.json"), QStringLiteral("a%20b%41%C3%BC.json")}
                                          << QStringList{QStringLiteral("a%20b%41%C3%BC.json")};
    QTest::newRow("no argument, nothing sent") << QStringList() << QStringList();
    QTest::newRow("engine type switch is a name") << QStringList{QStringLiteral("--type=renderer")}
                                                  << QStringList{QStringLiteral("--type=renderer")};
}

void StartupTest::secondInstanceForwardsLastArgumentAsGiven()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, forwarded);
    QVERIFY(holdInstanceLock());
    QVERIFY(listenAsPrimary());
    QCOMPARE(ProgramRuns::runToEnd(m_runs.start(arguments, QString(), withoutDisplay())), 255);
    if (forwarded.isEmpty())
        QTest::qWait(300);
    QTRY_COMPARE(receivedMessages(), forwarded);
    // The connection is closed, so the primary knows the message is whole.
    if (!forwarded.isEmpty())
        QTRY_COMPARE(m_connections.first()->state(), QLocalSocket::UnconnectedState);
    // A second instance writes no log.
    QVERIFY2(!QFileInfo::exists(m_env->dataRoot() + QStringLiteral("/VelloraX/logs")), "a second instance wrote a log");
}

void StartupTest::secondInstanceWaitsForPrimaryStillStarting()
{
    QVERIFY(holdInstanceLock());
    QProcess *second = m_runs.start({QStringLiteral("late.json")});
    // With the lock held and nobody listening, the second instance must still be running a second
    // later rather than giving up.
    QTest::qWait(1000);
    QCOMPARE(second->state(), QProcess::Running);
    // While it waits, it has loaded nothing a forwarder does not use: the
    // engine and the widgets are most of a start's time.
    const QByteArray mapped = TestFiles::read(QStringLiteral("/proc/%1/maps").arg(second->processId()));
    QVERIFY(!mapped.isEmpty());
    QVERIFY(mapped.contains("libQt5Network"));
    for (const char *library : {"libQt5WebEngine", "libQt5Widgets", "libQt5Gui", "libtradorywindows"})
        QVERIFY2(!mapped.contains(library), library);
    QVERIFY(listenAsPrimary());
    // As soon as the test listens, the waiting instance forwards its argument and exits with 255.
    QCOMPARE(ProgramRuns::runToEnd(second), 255);
    QTRY_COMPARE(receivedMessages(), QStringList{QStringLiteral("late.json")});
}

QString StartupTest::writeRequest(const QString &name, const QString &package)
{
    QDir().mkpath(VLauncher::instance()->requestDir());
    const QString path = VLauncher::instance()->requestDir() + name;
    TestFiles::write(path, QStringLiteral(R"({"package_name":"%1","cloud_app_url":"about:blank"})")
                               .arg(package.isEmpty() ? name : package).toUtf8());
    return path;
}

void StartupTest::secondInstanceTakesOverFromPrimaryThatNeverListened()
{
    QVERIFY(holdInstanceLock());
    const QString request = writeRequest(QStringLiteral("orphan.json"));
    QProcess *second = m_runs.start({QStringLiteral("orphan.json")});
    QTest::qWait(800);
    QCOMPARE(second->state(), QProcess::Running);
    // Nobody has consumed the request yet, because no primary has it.
    QVERIFY(QFileInfo::exists(request));
    // The would-be primary goes away without ever listening.
    m_lock.release();
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(request), 20000);
    QVERIFY(m_runs.waitForOutput(second, QStringLiteral("Tradory window showNormal")));
    QCOMPARE(second->state(), QProcess::Running);
}

void StartupTest::primaryUsesFirstArgumentAsGiven()
{
    // Which request files are consumed tells which names the program used.
    const QString asGiven = writeRequest(QStringLiteral("a%41.json"));
    const QString decoded = writeRequest(QStringLiteral("aA.json"));
    const QString second = writeRequest(QStringLiteral("b.json"));
    // b.json, the second argument, must be left untouched: the primary reads only its first
    // argument.
    QProcess *primary = m_runs.start({QStringLiteral("a%41.json"), QStringLiteral("b.json")});
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(asGiven), 20000);
    QVERIFY(m_runs.waitForOutput(primary, QStringLiteral("Tradory window showNormal")));
    QVERIFY(QFileInfo::exists(decoded));
    QVERIFY(QFileInfo::exists(second));
    QVERIFY(QFileInfo::exists(m_env->dataRoot() + QStringLiteral("/VelloraX/logs/tradory.log")));

    // A request forwarded by a second instance reaches the same primary.
    const QString forwarded = writeRequest(QStringLiteral("c.json"));
    QProcess *secondInstance = m_runs.start({QStringLiteral("c.json")});
    // The forwarder exits with 255 and the running primary consumes c.json.
    QCOMPARE(ProgramRuns::runToEnd(secondInstance), 255);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(forwarded), 10000);
    QCOMPARE(primary->state(), QProcess::Running);
}

void StartupTest::killedPrimaryLeavesNothingThatBlocksTheNext()
{
    const QString server = ownServer();
    int restarts = 0;
    for (int round = 0; round < 10; ++round) {
        const QString request = writeRequest(QStringLiteral("round-%1.json").arg(round));
        // Each round starts a new primary, which must take over although the previous one was
        // killed without cleaning up.
        QProcess *primary = m_runs.start({QFileInfo(request).fileName()});
        // The wait's result is dropped so that the check below can report the process state, exit
        // status and recent output.
        static_cast<void>(QTest::qWaitFor([&]() { return !QFileInfo::exists(request); }, 20000));
        QVERIFY2(!QFileInfo::exists(request),
                 qPrintable(QStringLiteral("round %1: request left; the start %2 (exit status %3, code %4), said: %5")
                                .arg(round)
                                .arg(primary->state() == QProcess::Running ? QStringLiteral("runs") : QStringLiteral("ended"))
                                .arg(primary->exitStatus())
                                .arg(primary->exitCode())
                                .arg(m_runs.output(primary).right(3000))));
        // It listens: a forwarded request reaches it.
        const QString forwarded = writeRequest(QStringLiteral("forwarded-%1.json").arg(round));
        // Retried until the new primary accepts the connection.
        QTRY_VERIFY(VClient::send(server, QFileInfo(forwarded).fileName()));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(forwarded), 10000);
        // Counted only if the primary is still running at this point, just before it is killed.
        restarts += primary->state() == QProcess::Running ? 1 : 0;
        ::kill(pid_t(primary->processId()), SIGKILL);
        primary->waitForFinished(5000);
        // SIGKILL gives no chance to clean up, so the socket file stays behind for the next round
        // to cope with.
        QVERIFY2(QFileInfo::exists(LocalPaths::socketPath(server)), "a killed primary leaves its socket behind");
    }
    qInfo("killed primaries: the next start became primary and listened %d of 10 times", restarts);
    // All ten rounds must succeed.
    QCOMPARE(restarts, 10);
}

void StartupTest::hundredStartsAtOnceMakeOnePrimary()
{
    constexpr int starts = 100;
    QStringList requests;
    // All of one package: one window, every request consumed.
    for (int i = 0; i < starts; ++i)
        requests << writeRequest(QStringLiteral("crowd-%1.json").arg(i), QStringLiteral("crowd"));
    QList<QProcess *> crowd;
    for (int i = 0; i < starts; ++i)
        crowd << m_runs.start({QStringLiteral("crowd-%1.json").arg(i)});
    // Waits up to 120 s until exactly 99 starts have ended.
    QTRY_VERIFY_WITH_TIMEOUT(std::count_if(crowd.begin(), crowd.end(), [](QProcess *p) {
                                 return p->state() == QProcess::NotRunning;
                             }) == starts - 1, 120000);
    int forwarders = 0;
    QProcess *primary = nullptr;
    for (QProcess *process : qAsConst(crowd)) {
        if (process->state() != QProcess::NotRunning) {
            primary = process;
        } else if (process->exitStatus() == QProcess::NormalExit && process->exitCode() == 255) {
            ++forwarders;
        } else {
            qWarning("a start ended with status %d, code %d: %s", int(process->exitStatus()), process->exitCode(),
                     qPrintable(m_runs.output(process).right(1500)));
        }
    }
    QVERIFY(primary);
    QCOMPARE(forwarders, starts - 1);
    for (const QString &request : qAsConst(requests))
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(request), 20000);
    QVERIFY(QFileInfo::exists(logPath()));
    const QString text = logText();
    // The log holds 100 "window create start" lines, one per request, but only one "window create
    // end", since every request names the same package.
    QCOMPARE(text.count(QStringLiteral("Tradory window create start")), starts);
    QCOMPARE(text.count(QStringLiteral("Tradory window create end")), 1);
    qInfo("%d simultaneous starts: 1 primary, %d forwarded, %d requests handled", starts, forwarders,
          int(text.count(QStringLiteral("Tradory window create start"))));
}

void StartupTest::refusedOwnRequestEndsThePrimary()
{
    // A request name that reaches outside the request folder is refused; with nothing to show, the
    // primary exits with 1 and says so in its log.
    QProcess *primary = m_runs.start({QStringLiteral("../evil.json")});
    QCOMPARE(ProgramRuns::runToEnd(primary), 1);
    QVERIFY(logText().contains(QStringLiteral("no window to show, leaving")));
    // Gone for good: the next start may be the primary.
    InstanceLock probe;
    // A fresh lock taken right afterwards succeeds, so the refused primary kept no lock.
    QCOMPARE(probe.tryLock(lockName()), InstanceLock::Result::Acquired);
}

namespace {

bool stillRunning(QProcess *process)
{
    // QProcess updates its state from events, so without this a process that has ended could still
    // read as running.
    QCoreApplication::processEvents();
    return process->state() != QProcess::NotRunning;
}

} // namespace

void StartupTest::requestQueuedWhileRefusedPrimaryLeavesIsServed()
{
    // The socket is removed before each start, so connecting fails until the new primary has
    // created its server.
    const QString socketPath = LocalPaths::socketPath(ownServer());
    int inconclusive = 0;
    for (int round = 0; round < 10; ++round) {
        const QString request = writeRequest(QStringLiteral("queued-%1.json").arg(round));
        QFile::remove(socketPath);
        // A refused primary decides to leave; the test races to connect before it stops listening.
        QProcess *primary = m_runs.start({QStringLiteral("../refused.json")});
        // A raw peer, already connected when the primary decides: connect()
        // as fast as possible from before the server exists.
        int fd = -1;
        // Retries connect() with no pause; only every 2000th failure checks whether the primary is
        // still running, which keeps those checks off the fast path.
        for (int tries = 0; fd < 0; ++tries) {
            // Connects with SOCK_CLOEXEC, so the descriptor is not inherited by processes started
            // later.
            fd = UnixSocket::connectTo(socketPath, SOCK_CLOEXEC);
            if (fd < 0 && tries % 2000 == 0 && !stillRunning(primary))
                break;
        }
        // Too late this round: the primary had already left with code 1, so the round proves
        // nothing and another one is tried.
        if (fd < 0) {
            // The primary had stopped listening before this peer got in.
            QCOMPARE(ProgramRuns::runToEnd(primary), 1);
            ++inconclusive;
            continue;
        }
        // Connected while the primary was deciding: it must wait for us.
        QTest::qWait(500);
        // A peer already connected keeps the primary from leaving; it is still running 500 ms
        // later.
        QVERIFY(stillRunning(primary));
        const QByteArray name = QFileInfo(request).fileName().toUtf8();
        // Writes the bare name without a terminator; the close() that follows marks the end of the
        // message.
        QCOMPARE(::write(fd, name.constData(), size_t(name.size())), ssize_t(name.size()));
        ::close(fd);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(request), 20000);
        // Once the request is served the primary logs that it is listening again, and it must then
        // keep serving later requests.
        QVERIFY(m_runs.waitForOutput(primary, QStringLiteral("listening again")));
        // It carries on as a primary: a later request reaches it too.
        const QString later = writeRequest(QStringLiteral("later.json"));
        QTRY_VERIFY(VClient::send(ownServer(), QStringLiteral("later.json")));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(later), 10000);
        QCOMPARE(primary->state(), QProcess::Running);
        qInfo("peer connected while the primary decided in round %d (%d rounds too late)", round + 1, inconclusive);
        // One conclusive round is enough; the failure below fires only if all ten were too late.
        return;
    }
    QFAIL("the peer never connected before the primary stopped listening");
}

void StartupTest::startsRacingARefusedPrimaryAreAllServed()
{
    // Second instances started together with a primary whose own request is
    // refused: each request is served by it or by a successor.
    constexpr int starts = 8;
    QStringList requests;
    for (int i = 0; i < starts; ++i)
        requests << writeRequest(QStringLiteral("racer-%1.json").arg(i));
    // The refused start and eight racers run together; whichever ends up primary must serve all
    // eight requests.
    QProcess *refused = m_runs.start({QStringLiteral("../refused.json")});
    QList<QProcess *> racers;
    for (int i = 0; i < starts; ++i)
        racers << m_runs.start({QStringLiteral("racer-%1.json").arg(i)});
    for (const QString &request : qAsConst(requests))
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(request), 30000);
    // Exactly one process is left, showing the windows.
    racers << refused;
    // Waits until exactly one of the nine processes is left running.
    QTRY_VERIFY_WITH_TIMEOUT(std::count_if(racers.begin(), racers.end(), [](QProcess *p) {
                                 return p->state() != QProcess::NotRunning;
                             }) == 1, 20000);
    // The refused name is read last when a racer took the lock first and the
    // refused start forwarded it: it leaves no file to wait for.
    QTRY_COMPARE_WITH_TIMEOUT(logText().count(QStringLiteral("Tradory window create start")), starts + 1, 10000);
    qInfo("refused primary %s; %d racing requests all served",
          refused->state() == QProcess::Running ? "kept them" : "left, a racer took over", starts);
}

void StartupTest::instanceLockOutlivesTheEngineProfile()
{
    QProcess *primary = m_runs.start({});
    // Waits for the engine to finish loading a page, so that its profile files are open.
    QVERIFY(m_runs.waitForOutput(primary, QStringLiteral("load end")));
    const QString profile = m_env->dataRoot() + QStringLiteral("/VelloraX/cache");
    const QString fds = QStringLiteral("/proc/%1/fd").arg(primary->processId());
    auto profileFilesOpen = [&]() {
        QStringList open;
        // Each entry in /proc/<pid>/fd is a symbolic link to the file it holds open; those under
        // the profile folder are collected.
        for (const QFileInfo &fd : QDir(fds).entryInfoList(QDir::Files | QDir::System)) {
            const QString target = fd.symLinkTarget();
            if (target.startsWith(profile))
                open << target;
        }
        return open;
    };
    QVERIFY2(!profileFilesOpen().isEmpty(), "the running engine holds no profile file: nothing to observe");

    // Asks the running primary to quit, after which its lock is watched.
    QVERIFY(FileWatcher::fireEvent(FileWatcher::QuitApplication));
    // Play the next start: take the lock the moment it is free and look at
    // what the old primary still holds.
    InstanceLock probe;
    QElapsedTimer clock;
    clock.start();
    bool acquired = false;
    // Spins with no sleep so that the lock is taken at the first moment it is free; gives up after
    // 30 s.
    while (!(acquired = probe.tryLock(lockName()) == InstanceLock::Result::Acquired) && clock.elapsed() < 30000) {
    }
    QVERIFY2(acquired, "the primary never let the lock go");
    const QStringList stillOpen = profileFilesOpen();
    // Once the lock is free, the old process must hold no profile file open, since the next
    // primary would use the same profile.
    QVERIFY2(stillOpen.isEmpty(), qPrintable(stillOpen.join(QLatin1Char(' '))));
    // Asking the program to quit ends it with exit code 0.
    QCOMPARE(ProgramRuns::runToEnd(primary), 0);
}

void StartupTest::launcherToolReturnsWhileProgramRuns()
{
    // name=$(vellora-launcher open ...): the shell reads the pipe to its end.
    QProcess shell;
    // "$0" is bound to the tool's path; the output is piped through cat, so the shell only
    // finishes once every writer of that pipe has closed it.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("\"$0\" open --package tool --url about:blank 2>&1 | cat"),
                 TestEnvironment::buildDir() + QStringLiteral("/vellora-launcher")});
    // Returns within 20 s although the program it started is still running.
    QVERIFY2(shell.waitForFinished(20000), "the tool's output never reached its end");
    QCOMPARE(shell.exitCode(), 0);
    const QString name = QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
    // The output, once trimmed, is the name of the request file the tool wrote.
    QVERIFY2(name.startsWith(QStringLiteral("request-")), qPrintable(name));

    // The store program it started is still there, serving the request.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(VLauncher::instance()->requestDir() + name), 20000);
    InstanceLock probe;
    // The program the tool started holds the lock, so it is still running after the tool has
    // returned.
    QCOMPARE(probe.tryLock(lockName()), InstanceLock::Result::HeldElsewhere);
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Tradory window showNormal")), 20000);
    QVERIFY(FileWatcher::fireEvent(FileWatcher::QuitApplication));
    // Once the program quits the lock is free again.
    QTRY_COMPARE_WITH_TIMEOUT(probe.tryLock(lockName()), InstanceLock::Result::Acquired, 20000);
}

void StartupTest::secondInstanceGivesUpOnUnusableSocketPath_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("regular file") << "file";
    QTest::newRow("folder") << "folder";
}

void StartupTest::secondInstanceGivesUpOnUnusableSocketPath()
{
    QFETCH(QString, kind);
    QVERIFY(holdInstanceLock());
    const QString path = LocalPaths::socketPath(ownServer());
    // A regular file or a folder sits where the socket should be, so the second instance cannot
    // connect there.
    if (kind == QLatin1String("file")) {
        QVERIFY(TestFiles::write(path, QByteArray()));
    } else {
        QVERIFY(QDir().mkpath(path));
    }
    // The difference in childCpuSeconds() across the run is taken as the processor time of the
    // second instance.
    const double before = ProgramRuns::childCpuSeconds();
    QProcess *second = m_runs.start({QStringLiteral("x.json")});
    QCOMPARE(ProgramRuns::runToEnd(second), 255);
    const double cpu = ProgramRuns::childCpuSeconds() - before;
    const QString output = m_runs.output(second);
    // The failure is reported exactly once, and the run uses under 0.3 s of processor time, so
    // there is no busy retry loop.
    QCOMPARE(output.count(QStringLiteral("cannot reach the primary instance")), 1);
    qInfo("second instance facing a %s at its socket path: %.3f s of processor time", qPrintable(kind), cpu);
    QVERIFY2(cpu < 0.3, qPrintable(QString::number(cpu)));
}

namespace {

quint16 freeLocalPort()
{
    // Port 0 lets the system choose a free port; the probe closes when it goes out of scope, so
    // the port is free again but is not reserved.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool somethingListensOn(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // A 200 ms connect attempt; success means something is listening on the port.
    return socket.waitForConnected(200);
}

} // namespace

void StartupTest::launchArgumentNeverReachesTheEngine()
{
    // Its only argument: the request name, refused like any unsafe name.
    const quint16 port = freeLocalPort();
    const QString asName = QStringLiteral("--remote-debugging-port=%1").arg(port);
    QProcess *primary = m_runs.start({asName});
    bool listened = false;
    QElapsedTimer clock;
    clock.start();
    // Polls the port about every 100 ms for up to 15 s, stopping early once the program has ended
    // or the port answers.
    while (primary->state() != QProcess::NotRunning && clock.elapsed() < 15000 && !listened) {
        listened = somethingListensOn(port);
        primary->waitForFinished(100);
    }
    QVERIFY2(!listened, "the request name opened the engine's remote debugging");
    // Refused as a name, the start exits with 1, and its output quotes the refused argument.
    QCOMPARE(ProgramRuns::runToEnd(primary), 1);
    const QString output = m_runs.output(primary);
    QVERIFY2(output.contains(QStringLiteral("request name refused")) && output.contains(asName), qPrintable(output));

    // Behind a real request, with the engine running a page: still no switch.
    writeRequest(QStringLiteral("shown.json"));
    const quint16 laterPort = freeLocalPort();
    // The switch comes after a real request, which the primary ignores since it reads only its
    // first argument.
    QProcess *shown = m_runs.start({QStringLiteral("shown.json"), QStringLiteral("--remote-debugging-port=%1").arg(laterPort)});
    QVERIFY(m_runs.waitForOutput(shown, QStringLiteral("load end")));
    QTest::qWait(1000);
    QVERIFY2(!somethingListensOn(laterPort), "a later argument opened the engine's remote debugging");
    shown->kill();
    shown->waitForFinished();

    // Nor does the engine's environment, while the developer tools are off.
    writeRequest(QStringLiteral("again.json"));
    const quint16 variablePort = freeLocalPort();
    const quint16 flagPort = freeLocalPort() + 1;
    // Both variables are set only around this start, so just this child inherits them and later
    // starts do not.
    qputenv("QTWEBENGINE_REMOTE_DEBUGGING", QByteArray::number(variablePort));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--remote-debugging-port=" + QByteArray::number(flagPort));
    QProcess *fromEnvironment = m_runs.start({QStringLiteral("again.json")});
    qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    QVERIFY(m_runs.waitForOutput(fromEnvironment, QStringLiteral("load end")));
    QTest::qWait(1000);
    QVERIFY2(!somethingListensOn(variablePort) && !somethingListensOn(flagPort),
             "the environment opened the engine's remote debugging");
    // The program logs that it refused the debugging request it found in its environment.
    QVERIFY(logText().contains(QStringLiteral("remote debugging asked for by the environment, refused")));
}

void StartupTest::engineTypeSwitchAsLaunchArgumentIsARequestName()
{
    const QString name = QStringLiteral("--type=store.json");
    // The request file exists, so a refused name is shown to leave it in place.
    const QString request = writeRequest(name);
    QProcess *primary = m_runs.start({name});
    QCOMPARE(ProgramRuns::runToEnd(primary), 1);
    QVERIFY(m_runs.output(primary).contains(QStringLiteral("request name refused")));
    // Refused names touch nothing.
    QVERIFY(QFileInfo::exists(request));

    // A helper whose browser is gone (the environment names a process that
    // is not its parent) ends at once: no primary, no lock kept, no file.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Process 1 is not the orphan's parent, so the helper finds its browser gone and ends with 255
    // without starting a window.
    environment.insert(QStringLiteral("TRADORY_ENGINE_PARENT"), QStringLiteral("1"));
    QProcess orphan;
    orphan.setProcessEnvironment(environment);
    orphan.setProcessChannelMode(QProcess::MergedChannels);
    orphan.start(m_runs.program(), {name});
    QCOMPARE(ProgramRuns::runToEnd(&orphan), 255);
    QVERIFY(QFileInfo::exists(request));
    // The merged output shows no window was created.
    QVERIFY(!QString::fromUtf8(orphan.readAll()).contains(QStringLiteral("window create")));
}

void StartupTest::sameNameReachesSameFileInBothRoles()
{
    // Each name, and the other file its percent-decoded spelling would name.
    const QList<QPair<QString, QString>> names = {
        {QStringLiteral("a%41.json"), QStringLiteral("aA.json")},
        {QStringLiteral("b%2Fc.json"), QStringLiteral("b/c.json")},
        {QStringLiteral("%2e%2e%2Fup.json"), QStringLiteral("../up.json")},
        {QStringLiteral("d%20e.json"), QStringLiteral("d e.json")},
        {QStringLiteral("f%25g.json"), QStringLiteral("f%g.json")},
    };
    const QString folder = VLauncher::instance()->requestDir();
    auto writeBoth = [&](const QPair<QString, QString> &name) {
        // Creates the folder a decoy needs when its decoded name holds a slash, such as b/c.json.
        QDir().mkpath(QFileInfo(folder + name.second).path());
        writeRequest(name.second);
        // Writes the decoy first, then the real request, and returns the real request's path.
        return writeRequest(name.first);
    };
    auto decoyLeft = [&](const QPair<QString, QString> &name) {
        return QFileInfo::exists(folder + name.second);
    };

    for (const auto &name : names) {
        const QString request = writeBoth(name);
        // First as the primary: the file named as given is consumed and the decoy is left.
        QProcess *primary = m_runs.start({name.first});
        QTRY_VERIFY2_WITH_TIMEOUT(!QFileInfo::exists(request), qPrintable(name.first), 20000);
        QVERIFY(m_runs.waitForOutput(primary, QStringLiteral("Tradory window showNormal")));
        QVERIFY2(decoyLeft(name), qPrintable(name.second));
        QVERIFY(FileWatcher::fireEvent(FileWatcher::QuitApplication));
        // Each primary is told to quit and exits with 0 before the next name is tried.
        QCOMPARE(ProgramRuns::runToEnd(primary), 0);
    }

    QProcess *primary = m_runs.start({});
    QVERIFY(m_runs.waitForOutput(primary, QStringLiteral("Tradory window showNormal")));
    for (const auto &name : names) {
        const QString request = writeBoth(name);
        // Then as a second instance forwarding to one running primary: the same file is consumed
        // and the same decoy left, so both roles resolve a name the same way.
        QCOMPARE(ProgramRuns::runToEnd(m_runs.start({name.first})), 255);
        QTRY_VERIFY2_WITH_TIMEOUT(!QFileInfo::exists(request), qPrintable(name.first), 10000);
        QVERIFY2(decoyLeft(name), qPrintable(name.second));
    }
    QCOMPARE(primary->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(StartupTest)
#include "tst_startup.moc"

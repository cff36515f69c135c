// The program run as an unprivileged user (CI runs as root, where every file
// can be read and removed): request files it may not read or delete, and a
// primary's socket it may not connect to. Needs root to set the stage and
// setpriv to drop to "nobody".
#include "localpaths.h"
#include "processtree.h"
#include "programruns.h"
#include "testfiles.h"
#include "vlauncher.h"

#include <QLocalServer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Used as both user and group id; startAsNobody passes the same number to setpriv as a literal, so
// both must change together.
constexpr uid_t nobody = 65534;

bool chownNobody(const QString &path)
{
    // Sets owner and group together. It returns false on any failure, and the callers wrap it in
    // QVERIFY.
    return ::chown(QFile::encodeName(path).constData(), nobody, nobody) == 0;
}

} // namespace

class UnprivilegedTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void requestFileOutOfReachIsLoggedAndLeft_data();
    void requestFileOutOfReachIsLoggedAndLeft();
    void secondInstanceDeniedTheSocketGivesUpAtOnce();
    void pagesRunWhereTheUsersFilesAreOutOfReach();

private:
    QProcess *startAsNobody(const QStringList &arguments);
    QString runPath(const QString &name, const QString &suffix = QString()) const;

    // A root-owned temporary tree holding the user's home, runtime, data folders and config. It is
    // kept for the whole class and removed when the test object is destroyed.
    QTemporaryDir m_base;
    QString m_setpriv;
    // Tracks every process started through startAsNobody so that cleanup can kill any left
    // running.
    ProgramRuns m_runs;
};

void UnprivilegedTest::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("needs root: it makes files that the unprivileged user may not read or delete");
    m_setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (m_setpriv.isEmpty())
        QSKIP("setpriv (util-linux) is not installed");
    QVERIFY(m_base.isValid());
    const QString base = m_base.path();
    // QTemporaryDir makes the folder owner-only. Widening it to 0755 lets the unprivileged user
    // pass through to its own folders, while only root can write here.
    QVERIFY(QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // The user's own folders, and a request folder that belongs to root.
    for (const QString &folder : {QStringLiteral("/run"), QStringLiteral("/home"), QStringLiteral("/data"),
                                  QStringLiteral("/data/VelloraX")}) {
        QVERIFY(QDir().mkpath(base + folder));
        QVERIFY(chownNobody(base + folder));
    }
    // The runtime folder is owner-only, so only the user can reach the lock and socket made there.
    QVERIFY(QFile::setPermissions(base + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Created after the chown loop, so this folder stays owned by root even though its parents
    // belong to the user.
    QVERIFY(QDir().mkpath(base + QStringLiteral("/data/VelloraX/LocalGames")));
    const QString config = base + QStringLiteral("/launcher.ini");
    QVERIFY(TestFiles::write(config, "[AppConfig]\n7=about:blank\n"));
    // The display's key, for the user's windows.
    const QString xauthority = QFile::decodeName(qgetenv("XAUTHORITY"));
    // With no XAUTHORITY nothing is copied, and startAsNobody then leaves the variable unset.
    if (!xauthority.isEmpty()) {
        QVERIFY(QFile::copy(xauthority, base + QStringLiteral("/home/.Xauthority")));
        QVERIFY(chownNobody(base + QStringLiteral("/home/.Xauthority")));
    }
    // This process fires the launcher's events into the user's folder.
    qputenv("VELLORA_CONFIG", QFile::encodeName(config));
    qputenv("LOCALAPPDATA", QFile::encodeName(base + QStringLiteral("/data")));
    // Reloaded after the variables change, so requestDir() and the fired events resolve inside the
    // temporary tree rather than root's own folders.
    VLauncher::instance()->reload();
}

void UnprivilegedTest::init()
{
    // Runs before every test: stale request files, logs, and leftover lock or socket entries would
    // otherwise change how the next run starts. QDir::System is needed to list sockets.
    const QString requests = VLauncher::instance()->requestDir();
    for (const QString &name : QDir(requests).entryList(QDir::Files))
        QFile::remove(requests + name);
    QDir(m_base.path() + QStringLiteral("/data/VelloraX/logs")).removeRecursively();
    for (const QString &name : QDir(m_base.path() + QStringLiteral("/run")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        QFile::remove(m_base.path() + QStringLiteral("/run/") + name);
}

void UnprivilegedTest::cleanup()
{
    m_runs.killAll();
}

QString UnprivilegedTest::runPath(const QString &name, const QString &suffix) const
{
    const QString dir = m_base.path() + QStringLiteral("/run");
    // The encoded length of the folder is passed on, so the name is chosen with the length of the
    // full path in mind.
    return dir + QLatin1Char('/') + LocalPaths::safeFileName(name, QFile::encodeName(dir).size(), suffix);
}

QProcess *UnprivilegedTest::startAsNobody(const QStringList &arguments)
{
    const QString base = m_base.path();
    // Built from empty rather than from this process's environment, so the user's program sees
    // only these variables and nothing of root's.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("HOME"), base + QStringLiteral("/home"));
    environment.insert(QStringLiteral("VELLORA_CONFIG"), base + QStringLiteral("/launcher.ini"));
    environment.insert(QStringLiteral("LOCALAPPDATA"), base + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), base + QStringLiteral("/run"));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(qgetenv("DISPLAY")));
    if (QFileInfo::exists(base + QStringLiteral("/home/.Xauthority")))
        environment.insert(QStringLiteral("XAUTHORITY"), base + QStringLiteral("/home/.Xauthority"));
    // setpriv switches real and effective ids to 65534 and clears supplementary groups before
    // running the program with the given arguments.
    return m_runs.start(QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                    QStringLiteral("--clear-groups"), m_runs.program()} + arguments,
                        m_setpriv, environment);
}

void UnprivilegedTest::requestFileOutOfReachIsLoggedAndLeft_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("permissions");
    QTest::addColumn<QString>("complaint");
    QTest::addColumn<int>("windows");
    // An unreadable request opens the default page, each time it is named.
    QTest::newRow("unreadable") << QStringLiteral("secret.json") << int(QFile::ReadOwner | QFile::WriteOwner)
                                << QStringLiteral("request file not readable") << 2;
    // An undeletable one is read again when named again, but its package
    // already has its window.
    QTest::newRow("undeletable") << QStringLiteral("kept.json")
                                 << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther)
                                 << QStringLiteral("request file could not be removed") << 1;
}

void UnprivilegedTest::requestFileOutOfReachIsLoggedAndLeft()
{
    QFETCH(QString, name);
    QFETCH(int, permissions);
    QFETCH(QString, complaint);
    QFETCH(int, windows);
    const QString request = VLauncher::instance()->requestDir() + name;
    // The package name is the file name, so each row has its own package.
    const QByteArray json = QStringLiteral(R"({"package_name":"%1","cloud_app_url":"about:blank"})").arg(name).toUtf8();
    QVERIFY(TestFiles::write(request, json));
    QFile::setPermissions(request, QFile::Permissions(permissions));
    QProcess *primary = startAsNobody({name});
    QVERIFY2(m_runs.waitForOutput(primary, QStringLiteral("Tradory window showNormal")),
             qPrintable(m_runs.output(primary)));
    // The log line has the form: complaint, then the quoted file name, then "Permission denied".
    QVERIFY(m_runs.output(primary).contains(complaint + QStringLiteral(": \"%1\" Permission denied").arg(name)));

    // The same name again, forwarded: read once more, refused once more.
    QProcess *second = startAsNobody({name});
    QVERIFY(second->waitForFinished(20000));
    QCOMPARE(second->exitCode(), 255);
    QTRY_COMPARE(m_runs.output(primary).count(complaint), 2);
    // Half a second more with no new complaint shows the primary does not retry the file on its
    // own.
    QTest::qWait(500);
    // Nothing repeats by itself, and the file is as it was.
    QCOMPARE(m_runs.output(primary).count(complaint), 2);
    QCOMPARE(m_runs.output(primary).count(QStringLiteral("Tradory window create start")), 2);
    // Both rows start two windows. Unreadable requests finish both with the default page, while
    // for the undeletable one the second start ends early because its package already has a
    // window.
    QCOMPARE(m_runs.output(primary).count(QStringLiteral("Tradory window create end")), windows);
    QCOMPARE(TestFiles::read(request), json);
    QCOMPARE(ProgramRuns::quit(primary), 0);
}

void UnprivilegedTest::secondInstanceDeniedTheSocketGivesUpAtOnce()
{
    // A primary's lock is held, and its socket belongs to root alone.
    const QString lockPath = runPath(QStringLiteral("TradoryInstance"), QStringLiteral(".lock"));
    // Root takes the lock exclusively and without blocking (0 means it was taken), so the second
    // instance finds a primary already running. The lock file is given to the user so it can at
    // least open it.
    const int lockFd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    QVERIFY(lockFd >= 0);
    QVERIFY(chownNobody(lockPath));
    QCOMPARE(::flock(lockFd, LOCK_EX | LOCK_NB), 0);
    QLocalServer rootServer;
    // UserAccessOption limits the socket to its owner, root, so the user's connection attempt is
    // refused.
    rootServer.setSocketOptions(QLocalServer::UserAccessOption);
    QVERIFY(rootServer.listen(runPath(QStringLiteral("TradoryServer"))));

    // The processor time of finished children is read before and after. The difference is the
    // second instance's cost, which shows it gave up instead of retrying in a loop.
    const double before = ProgramRuns::childCpuSeconds();
    QProcess *second = startAsNobody({QStringLiteral("x.json")});
    const bool ended = second->waitForFinished(30000);
    ::close(lockFd);
    QVERIFY(ended);
    const double cpu = ProgramRuns::childCpuSeconds() - before;
    QCOMPARE(second->exitCode(), 255);
    // Exactly one complaint means one attempt and no retries.
    QCOMPARE(m_runs.output(second).count(QStringLiteral("cannot reach the primary instance")), 1);
    QVERIFY(m_runs.output(second).contains(QStringLiteral("Socket access error")));
    qInfo("second instance denied the primary's socket: %.3f s of processor time", cpu);
    QVERIFY2(cpu < 0.3, qPrintable(QString::number(cpu)));
    QVERIFY(!rootServer.hasPendingConnections());
}

void UnprivilegedTest::pagesRunWhereTheUsersFilesAreOutOfReach()
{
    // A file only the user may read. Processes that can still reach it are checked through their
    // view of the filesystem root.
    const QString secret = m_base.path() + QStringLiteral("/home/secret");
    QVERIFY(TestFiles::write(secret, "the user's alone"));
    QVERIFY(chownNobody(secret));
    QVERIFY(QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner));

    QProcess *primary = startAsNobody({});
    QVERIFY2(m_runs.waitForOutput(primary, QStringLiteral("load end")), qPrintable(m_runs.output(primary)));
    // Where the kernel refuses unprivileged namespaces, the program logs that it runs without a
    // sandbox and the test is skipped rather than failed.
    if (m_runs.output(primary).contains(QStringLiteral("sandbox off: this system does not let")))
        QSKIP("this kernel does not let an ordinary user create the sandbox's namespaces");
    QVERIFY2(!m_runs.output(primary).contains(QStringLiteral("sandbox off")), qPrintable(m_runs.output(primary)));
    // The browser sees the file; the renderers' zygote and what it forks
    // have an empty root, drop privileges for good, and the renderers run
    // under a system call filter.
    QVERIFY(QFileInfo::exists(QStringLiteral("/proc/%1/root%2").arg(primary->processId()).arg(secret)));
    int sandboxed = 0;
    int filtered = 0;
    // Only zygote processes are checked, and zygotes started with "--no-zygote-sandbox" are
    // skipped.
    for (const qint64 pid : ProcessTree::descendantsOf(primary->processId())) {
        const QList<QByteArray> arguments = ProcessTree::commandLineOf(pid);
        if (!arguments.contains("--type=zygote") || arguments.contains("--no-zygote-sandbox"))
            continue;
        ++sandboxed;
        QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1/root%2").arg(pid).arg(secret)));
        QCOMPARE(ProcessTree::statusValue(pid, "NoNewPrivs"), QByteArray("1"));
        // In /proc status, Seccomp 2 means a filter is installed.
        if (ProcessTree::statusValue(pid, "Seccomp") == "2")
            ++filtered;
    }
    // At least two sandboxed zygotes must be found and at least one of them filtered; finding none
    // would otherwise pass the loop unnoticed.
    QVERIFY(sandboxed >= 2);
    QVERIFY(filtered >= 1);
    QCOMPARE(ProgramRuns::quit(primary), 0);
}

QTEST_GUILESS_MAIN(UnprivilegedTest)
#include "tst_unprivileged.moc"

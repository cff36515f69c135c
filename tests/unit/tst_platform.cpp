// Per-user paths and the single-instance lock, against the real file system:
// every test gets its own temp folder and runtime folder.
#include "instancelock.h"
#include "localpaths.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Result = InstanceLock::Result;

namespace {

// Makes the folder owner-only first, then sets the exact mode with chmod, which the umask does not
// trim, so 0777 really gives 0777; it fails if anything already exists at the path.
bool makeDir(const QString &path, int mode)
{
    const QByteArray native = QFile::encodeName(path);
    return mkdir(native.constData(), 0700) == 0 && chmod(native.constData(), mode_t(mode)) == 0;
}

// Creates an empty file, or empties an existing one, and closes it when the QFile goes out of
// scope; true only if opening for writing worked.
bool writeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// Counts bytes of the encoded path, the unit LocalPaths::maxSocketPathBytes is measured in; a
// non-ASCII character counts for more than one.
int bytes(const QString &path)
{
    return QFile::encodeName(path).size();
}

} // namespace

class PlatformTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test changes TMPDIR, so init can put back the real value every time.
    void initTestCase() { m_originalTmp = qgetenv("TMPDIR"); }

    // QtTest calls this before every test function and every data row, so each one gets a fresh
    // scratch tree whose owner-only tmp and run folders TMPDIR and XDG_RUNTIME_DIR point at.
    void init()
    {
        // The scratch folder must not land in the previous test's TMPDIR.
        qputenv("TMPDIR", m_originalTmp.isEmpty() ? QByteArray("/tmp") : m_originalTmp);
        // Replacing the pointer deletes the previous QTemporaryDir, which removes its folder and
        // whatever the last test left there.
        m_scratch.reset(new QTemporaryDir);
        QVERIFY(m_scratch->isValid());
        m_tmp = m_scratch->path() + QStringLiteral("/tmp");
        m_run = m_scratch->path() + QStringLiteral("/run");
        QVERIFY(makeDir(m_tmp, 0700));
        QVERIFY(makeDir(m_run, 0700));
        qputenv("TMPDIR", QFile::encodeName(m_tmp));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_run));
    }

    // Names made only of letters, digits, '-', '_' and '.' are expected unchanged, with ".lock"
    // added for the lock path.
    void plainNamesKept()
    {
        QCOMPARE(LocalPaths::socketPath(QStringLiteral("TradoryServer")), m_run + QStringLiteral("/TradoryServer"));
        QCOMPARE(LocalPaths::socketPath(QStringLiteral("Vellora-X_1.2")), m_run + QStringLiteral("/Vellora-X_1.2"));
        QCOMPARE(LocalPaths::lockFilePath(QStringLiteral("TradoryInstance")),
                 m_run + QStringLiteral("/TradoryInstance.lock"));
        // Names that read the same once made safe still get paths of their own.
        const QString spaced = LocalPaths::socketPath(QStringLiteral("Tradory Server"));
        QVERIFY(spaced != LocalPaths::socketPath(QStringLiteral("Tradory/Server")));
        QVERIFY(spaced != LocalPaths::socketPath(QStringLiteral("Tradory_Server")));
    }

    // Each row is a name that may not be used as a file name as it stands.
    void unsafeNamesBecomeSafe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("slash") << QStringLiteral("../shop/server");
        QTest::newRow("space") << QStringLiteral("Tradory Server");
        QTest::newRow("non-ASCII") << QStringLiteral("Trad\u00f6ry\u2014\U0001F600");
        QTest::newRow("leading dot") << QStringLiteral(".TradoryServer");
        QTest::newRow("slash inside") << QStringLiteral("Tradory/Server");
        QTest::newRow("empty") << QString();
        QTest::newRow("very long") << QString(300, QLatin1Char('s'));
        // The server removes what is at its path before it listens there.
        QTest::newRow("absolute path") << QStringLiteral("/var/tmp/some folder/launcher socket");
        QTest::newRow("root") << QStringLiteral("/");
    }

    void unsafeNamesBecomeSafe()
    {
        QFETCH(QString, name);
        // The first character class leaves out '.', so no hidden file, "." or ".." can match.
        static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9_.-]*$"));
        const QString socket = LocalPaths::socketPath(name);
        const QString lock = LocalPaths::lockFilePath(name);
        for (const QString &path : {socket, lock}) {
            QVERIFY2(path.startsWith(m_run + QLatin1Char('/')), qPrintable(path));
            // What follows "<run>/" must be one plain file name, so a slash in the name never
            // reaches the path.
            const QString file = path.mid(m_run.size() + 1);
            QVERIFY2(safeName.match(file).hasMatch(), qPrintable(file));
            // The file name must differ from the raw name, so every row was rewritten, including
            // the 300-character one whose letters alone would pass.
            QVERIFY(file != name && file != name + QStringLiteral(".lock"));
        }
        QVERIFY2(bytes(socket) <= LocalPaths::maxSocketPathBytes, qPrintable(socket));
        QVERIFY(lock.endsWith(QStringLiteral(".lock")));
        // Both ends of the channel compute the path on their own, and a name
        // that only adds to this one (a long shared prefix) gets another path.
        QCOMPARE(LocalPaths::socketPath(name), socket);
        QCOMPARE(LocalPaths::lockFilePath(name), lock);
        // For the 300-character row, a path that merely cut the name short would be shared with
        // the longer name; the appended 'x' shows the whole name still counts.
        QVERIFY(LocalPaths::socketPath(name + QLatin1Char('x')) != socket);
        QVERIFY(LocalPaths::lockFilePath(name + QLatin1Char('x')) != lock);
    }

    void pathsFitUnderLongRuntimeDir_data()
    {
        QTest::addColumn<int>("dirBytes");
        QTest::addColumn<QString>("name");
        // Runtime folder lengths in bytes; each is tried with a plain, a long and an unsafe name,
        // in rows tagged like "88 long".
        for (int length : {60, 88, 95, 98}) {
            const QByteArray tag = QByteArray::number(length);
            QTest::newRow(tag + " plain") << length << QStringLiteral("TradoryServer");
            QTest::newRow(tag + " long") << length << QString(200, QLatin1Char('x'));
            QTest::newRow(tag + " unsafe") << length << QStringLiteral("Tradory Server");
        }
    }

    void pathsFitUnderLongRuntimeDir()
    {
        QFETCH(int, dirBytes);
        QFETCH(QString, name);
        // Pads the runtime folder so its full path is exactly dirBytes bytes: with a 30-byte
        // scratch path and dirBytes 60, padding is 60 - 30 - 1 = 29 'r's after the slash.
        const int padding = dirBytes - bytes(m_scratch->path()) - 1;
        QVERIFY(padding > 0);
        const QString run = m_scratch->path() + QLatin1Char('/') + QString(padding, QLatin1Char('r'));
        QVERIFY(makeDir(run, 0700));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));

        const QString path = LocalPaths::socketPath(name);
        QVERIFY2(path.startsWith(run + QLatin1Char('/')), qPrintable(path));
        QVERIFY2(bytes(path) <= LocalPaths::maxSocketPathBytes, qPrintable(QString::number(bytes(path))));
        QVERIFY(path != LocalPaths::socketPath(name + QLatin1Char('2')));
    }

    // xdg: empty unsets XDG_RUNTIME_DIR, an octal string is set as the run folder's mode,
    // "relative" and "file" point it at a relative path or a plain file. atFallback: what is put
    // where the fallback folder goes. accepted: whether any runtime folder is expected. Every XDG
    // row expects the fallback under TMPDIR to be used instead.
    void runtimeDirFallback_data()
    {
        QTest::addColumn<QString>("xdg");
        QTest::addColumn<QString>("atFallback");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("XDG unset") << QString() << QString() << true;
        QTest::newRow("XDG group-writable") << QStringLiteral("0770") << QString() << true;
        QTest::newRow("XDG world-writable, sticky") << QStringLiteral("1777") << QString() << true;
        QTest::newRow("XDG relative") << QStringLiteral("relative") << QString() << true;
        QTest::newRow("XDG a file") << QStringLiteral("file") << QString() << true;
        QTest::newRow("fallback is a symlink to a private folder") << QString() << QStringLiteral("symlink") << false;
        QTest::newRow("fallback is a file") << QString() << QStringLiteral("file") << false;
        QTest::newRow("fallback open to others") << QString() << QStringLiteral("open") << false;
    }

    void runtimeDirFallback()
    {
        QFETCH(QString, xdg);
        QFETCH(QString, atFallback);
        QFETCH(bool, accepted);
        const QString file = m_scratch->path() + QStringLiteral("/file");
        QVERIFY(writeFile(file));
        if (xdg.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else if (xdg == QLatin1String("relative"))
            qputenv("XDG_RUNTIME_DIR", "run");
        else if (xdg == QLatin1String("file"))
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(file));
        else
            QCOMPARE(chmod(QFile::encodeName(m_run).constData(), mode_t(xdg.toInt(nullptr, 8))), 0);
        // The link points at the private run folder, so the row checks that the link itself is
        // refused although its target would pass.
        if (atFallback == QLatin1String("symlink"))
            QVERIFY(QFile::link(m_run, fallbackDir()));
        else if (atFallback == QLatin1String("file"))
            QVERIFY(writeFile(fallbackDir()));
        else if (atFallback == QLatin1String("open"))
            QVERIFY(makeDir(fallbackDir(), 0777));

        // A refused fallback makes all three calls give an empty string rather than another path.
        if (!accepted) {
            QCOMPARE(LocalPaths::runtimeDir(), QString());
            QCOMPARE(LocalPaths::socketPath(QStringLiteral("TradoryServer")), QString());
            QCOMPARE(LocalPaths::lockFilePath(QStringLiteral("TradoryInstance")), QString());
            return;
        }
        // runtimeDir must have created the fallback folder itself; lstat does not follow links, so
        // only a real folder passes S_ISDIR.
        QCOMPARE(LocalPaths::runtimeDir(), fallbackDir());
        struct stat st;
        QCOMPARE(lstat(QFile::encodeName(fallbackDir()).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        // Masking with 07777 keeps the setuid, setgid and sticky bits, so none of them may be set.
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
        // The next call accepts the folder the first one made.
        QCOMPARE(LocalPaths::socketPath(QStringLiteral("TradoryServer")), fallbackDir() + QStringLiteral("/TradoryServer"));
    }

    // Two InstanceLock objects in one process exclude each other for the same name, while another
    // name is independent.
    void lockIsExclusivePerName()
    {
        const QString name = QStringLiteral("TradoryInstance");
        InstanceLock first;
        InstanceLock second;
        InstanceLock other;
        QCOMPARE(first.tryLock(name), Result::Acquired);
        QVERIFY(first.isHeld());
        QCOMPARE(second.tryLock(name), Result::HeldElsewhere);
        QVERIFY(!second.isHeld());
        QCOMPARE(other.tryLock(QStringLiteral("OtherInstance")), Result::Acquired);

        first.release();
        QCOMPARE(second.tryLock(name), Result::Acquired);
        QCOMPARE(first.tryLock(name), Result::HeldElsewhere);
        {
            InstanceLock scoped;
            QCOMPARE(scoped.tryLock(QStringLiteral("Scoped")), Result::Acquired);
        }
        // The scoped lock was let go by its destructor, so a different object now gets that name.
        QCOMPARE(first.tryLock(QStringLiteral("Scoped")), Result::Acquired);
    }

    void lockFailsWhenFileUnusable_data()
    {
        QTest::addColumn<QString>("kind");
        // "missing": XDG_RUNTIME_DIR unset and TMPDIR two levels into folders that do not exist,
        // so no runtime folder can be made; "folder": a directory sits where the lock file goes.
        QTest::newRow("no runtime folder") << QStringLiteral("missing");
        QTest::newRow("lock path is a folder") << QStringLiteral("folder");
    }

    void lockFailsWhenFileUnusable()
    {
        QFETCH(QString, kind);
        const QString name = QStringLiteral("TradoryInstance");
        if (kind == QLatin1String("missing")) {
            qunsetenv("XDG_RUNTIME_DIR");
            qputenv("TMPDIR", QFile::encodeName(m_scratch->path() + QStringLiteral("/missing/deeper")));
        } else {
            QVERIFY(makeDir(LocalPaths::lockFilePath(name), 0700));
        }
        InstanceLock lock;
        QCOMPARE(lock.tryLock(name), Result::Failed);
        QVERIFY(!lock.isHeld());
        // A failure must carry a message, not only the result.
        QVERIFY(!lock.errorString().isEmpty());
    }

    void lockOfKilledHolderIsFree()
    {
        const QString name = QStringLiteral("TradoryInstance");
        // Computed before fork, so the child needs no Qt calls.
        const QByteArray path = QFile::encodeName(LocalPaths::lockFilePath(name));
        int ready[2];
        QCOMPARE(pipe(ready), 0);
        const pid_t child = fork();
        // The child opens and locks the file itself, reports '1' or '0' through the pipe, then
        // waits for SIGKILL.
        if (child == 0) {
            // Only async-signal-safe calls until the parent kills us.
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
            const char locked = (fd >= 0 && flock(fd, LOCK_EX) == 0) ? '1' : '0';
            // A child that cannot report exits, and the parent's read then gets nothing.
            if (write(ready[1], &locked, 1) != 1)
                _exit(1);
            for (;;)
                pause();
        }
        QVERIFY(child > 0);
        // With its own write end closed, the parent's read returns at end of file instead of
        // blocking if the child dies without writing.
        close(ready[1]);
        char locked = 0;
        // Blocks until the child has tried its lock, so tryLock below runs while the lock is
        // taken.
        const ssize_t got = read(ready[0], &locked, 1);
        close(ready[0]);
        InstanceLock lock;
        const Result whileAlive = lock.tryLock(name);
        // All checks wait until after kill and waitpid: a failing QCOMPARE returns from the
        // function, and an earlier one would leave the child running.
        kill(child, SIGKILL);
        // Once the child is reaped its descriptor and lock are gone while the file stays, so the
        // final Acquired shows a leftover lock file does not block.
        QCOMPARE(waitpid(child, nullptr, 0), child);

        QCOMPARE(got, ssize_t(1));
        QCOMPARE(locked, '1');
        QCOMPARE(whileAlive, Result::HeldElsewhere);
        QCOMPARE(lock.tryLock(name), Result::Acquired);
    }

    // makePrivateDir is expected to tighten an existing 0755 folder to 0700, create missing
    // folders on the way as 0700, leave the folder above alone and refuse a symbolic link.
    void privateFoldersAreTheUsersAlone()
    {
        // With the usual umask, a folder made the ordinary way is open to all.
        const mode_t umaskBefore = umask(022);
        const QString shared = m_scratch->path() + QStringLiteral("/product");
        QVERIFY(makeDir(shared, 0755));
        QVERIFY(makeDir(shared + QStringLiteral("/logs"), 0755));
        QVERIFY(LocalPaths::makePrivateDir(shared + QStringLiteral("/logs")));
        QVERIFY(LocalPaths::makePrivateDir(shared + QStringLiteral("/cache/cef")));
        umask(umaskBefore);
        QCOMPARE(modeOf(shared + QStringLiteral("/logs")), mode_t(0700));
        QCOMPARE(modeOf(shared + QStringLiteral("/cache")), mode_t(0700));
        QCOMPARE(modeOf(shared + QStringLiteral("/cache/cef")), mode_t(0700));
        // A folder above, which the launcher may share, is left as it was.
        QCOMPARE(modeOf(shared), mode_t(0755));
        // A link in the last place is no folder of ours.
        QVERIFY(QFile::link(shared + QStringLiteral("/logs"), shared + QStringLiteral("/linked")));
        QVERIFY(!LocalPaths::makePrivateDir(shared + QStringLiteral("/linked")));
    }

private:
    // Permission bits of the path itself, links not followed; mode_t(-1) when lstat fails, which
    // matches no mode compared here.
    static mode_t modeOf(const QString &path)
    {
        struct stat st;
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
    }

    // Built from m_tmp, so it names <tmp>/vellora-<effective uid> under the TMPDIR that init set,
    // even after a test changes TMPDIR.
    QString fallbackDir() const { return m_tmp + QStringLiteral("/vellora-%1").arg(geteuid()); }

    std::unique_ptr<QTemporaryDir> m_scratch;
    // The folders init points TMPDIR and XDG_RUNTIME_DIR at, both inside the scratch root.
    QString m_tmp;
    QString m_run;
    QByteArray m_originalTmp;
};

// QCoreApplication only, as nothing here needs a GUI.
QTEST_GUILESS_MAIN(PlatformTest)
#include "tst_platform.moc"

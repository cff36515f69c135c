/*
 * Runs a desktop's process with fork and execve in a session of its own, with its standard output
 * and error in two log files. The leader's pid is tracked for waiting and stopping, and m_main,
 * which can be set from outside, is the process that stop signals first. The child needs argv,
 * envp and the log descriptors, and all of them are made before the fork.
 */
#include "desktopprocess.h"

#include <QFile>
#include <QStandardPaths>
#include <QtTest>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t nobody = 65534;

// Opened before the fork: the child does no allocation.
int openLog(const QString &path, bool asNobody)
{
    // Truncated at each start; O_CLOEXEC keeps these descriptors out of the program, which
    // receives them only as the dup2 copies on 1 and 2.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A file that cannot be given to nobody fails the start rather than leaving a log that the
    // dropped process cannot own.
    if (fd >= 0 && asNobody && ::fchown(fd, nobody, nobody) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool DesktopProcess::start(const QString &program, const QStringList &arguments, const QString &logPrefix,
                           const QProcessEnvironment &environment, bool asNobody)
{
    // One object runs one process at a time: any earlier one is stopped first.
    stop();
    m_logPrefix = logPrefix;
    const QByteArray path = QFile::encodeName(QStandardPaths::findExecutable(program));
    // Dropping to nobody is done only when this process runs as root; otherwise the child keeps
    // this process's user.
    asNobody = asNobody && ::geteuid() == 0;
    const int out = openLog(logPrefix + QStringLiteral(".out"), asNobody);
    const int err = openLog(logPath(), asNobody);
    // argv and envp point into these arrays, which outlive the fork. With a program and 2
    // arguments, argumentCount is 3, and the entries after those are NAME=value.
    QList<QByteArray> strings{path};
    for (const QString &argument : arguments)
        strings << argument.toLocal8Bit();
    const int argumentCount = strings.size();
    for (const QString &variable : environment.toStringList())
        strings << variable.toLocal8Bit();
    std::vector<char *> argv, envp;
    for (int i = 0; i < strings.size(); ++i)
        (i < argumentCount ? argv : envp).push_back(strings[i].data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    // A program not found on PATH, or a log that did not open, gives pid -1 without a fork, so
    // start returns false.
    const pid_t pid = (path.isEmpty() || out < 0 || err < 0) ? -1 : ::fork();
    if (pid == 0) {
        ::setsid();
        ::dup2(out, 1);
        ::dup2(err, 2);
        // setsid makes the child the leader of a new process group whose id is its pid, which stop
        // kills as a whole. Groups, then group, then user are dropped in that order, since after
        // setresuid the right to change groups is gone; exit 126 marks a failed drop, 127 a failed
        // exec.
        if (asNobody
            && (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0
                || ::setresuid(nobody, nobody, nobody) != 0))
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // The parent closes its copies whether or not a fork happened.
    for (const int fd : {out, err})
        if (fd >= 0)
            ::close(fd);
    m_leader = pid;
    m_main = pid;
    return pid > 0;
}

bool DesktopProcess::isRunning()
{
    // Reaps the leader once it has exited, so isRunning turns false and that pid is not waited on
    // again.
    if (m_leader > 0 && ::waitpid(m_leader, nullptr, WNOHANG) == m_leader)
        m_leader = -1;
    return m_leader > 0;
}

bool DesktopProcess::waitFor(const std::function<bool()> &predicate, int timeoutMs)
{
    bool done = false;
    // True only when the predicate held: a process that ends first makes qWaitFor stop early, but
    // done stays false.
    return QTest::qWaitFor([&]() { return (done = predicate()) || !isRunning(); }, timeoutMs) && done;
}

QStringList DesktopProcess::waitForLines(int count, int timeoutMs)
{
    QStringList lines;
    QFile out(m_logPrefix + QStringLiteral(".out"));
    waitFor([&]() {
        if (!out.isOpen() && !out.open(QIODevice::ReadOnly))
            return false;
        // The whole file is read again at each poll. A trailing partial line is the last element,
        // so count complete lines need more than count elements: "1\n" splits into "1" and "", and
        // "1" is returned.
        out.seek(0);
        lines = QString::fromLocal8Bit(out.readAll()).split(QLatin1Char('\n'));
        return lines.size() > count;
    }, timeoutMs);
    return lines.size() > count ? lines.mid(0, count) : QStringList();
}

bool DesktopProcess::stop(int timeoutMs)
{
    const pid_t group = m_leader;
    if (group <= 0)
        return true;
    ::kill(pid_t(m_main > 0 ? m_main : group), SIGTERM);
    const bool clean = QTest::qWaitFor([this]() { return !isRunning(); }, timeoutMs);
    // Also whatever of the group outlived it.
    ::kill(-group, SIGKILL);
    // A leader that did not end in time is reaped, blocking, after the SIGKILL; nothing running
    // counts as a clean stop.
    if (!clean)
        ::waitpid(group, nullptr, 0);
    m_leader = -1;
    return clean;
}

QString DesktopProcess::logTail(int bytes) const
{
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    file.seek(qMax<qint64>(0, file.size() - bytes));
    return QString::fromUtf8(file.readAll());
}

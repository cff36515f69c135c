#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

#include <sys/types.h>

// A process a desktop runs on (a server, a manager, a compositor): started
// with fork and exec, so that it can be there before this process's
// application exists, in a process group of its own, its standard output and
// error in files.
class DesktopProcess
{
public:
    DesktopProcess() = default;
    ~DesktopProcess() { stop(); }
    DesktopProcess(const DesktopProcess &) = delete;
    DesktopProcess &operator=(const DesktopProcess &) = delete;

    // Output goes to logPrefix.out and logPrefix.log. asNobody: under root,
    // it runs as nobody, who then owns both files.
    bool start(const QString &program, const QStringList &arguments, const QString &logPrefix,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(), bool asNobody = false);
    bool isRunning();
    // The first count lines of its standard output, once it has written
    // them; empty when it ends or the time is up first.
    QStringList waitForLines(int count, int timeoutMs);
    // Waits while it runs.
    bool waitFor(const std::function<bool()> &predicate, int timeoutMs);
    // SIGTERM to the main process, the leader's end awaited, then whatever
    // is left of the group killed; true when the first was enough.
    bool stop(int timeoutMs = 5000);

    // The process that matters, where the leader only prepares it (a shell
    // under dbus-run-session, which passes no signal on, execs it): ending
    // it makes the leader end the rest.
    qint64 pid() const { return m_main; }
    void setPid(qint64 pid) { m_main = pid; }
    QString logPath() const { return m_logPrefix + QStringLiteral(".log"); }
    QString logTail(int bytes = 4000) const;

private:
    pid_t m_leader = -1;
    qint64 m_main = 0;
    QString m_logPrefix;
};

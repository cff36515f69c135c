/*
 * Starts the build tree's program, or another named program, as QProcess children and keeps each
 * one in a list, so killAll() and the destructor can end and delete them. Each process's merged
 * output is added to a buffer of its own, so repeated reads return everything written so far.
 * waitForOutput() polls that buffer while QTest keeps the event loop turning. runToEnd() and
 * quit() turn a process's end into an exit code, with negative values for a timeout, a crash or an
 * unwritable quit event.
 */
#include "programruns.h"

#include "filewatcher.h"
#include "testenvironment.h"

#include <QProcess>
#include <QTest>

#include <sys/resource.h>

ProgramRuns::ProgramRuns()
    : m_program(TestEnvironment::buildDir() + QStringLiteral("/tradory"))
{
}

ProgramRuns::~ProgramRuns()
{
    killAll();
}

QProcess *ProgramRuns::start(const QStringList &arguments, const QString &program,
                             const QProcessEnvironment &environment)
{
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::MergedChannels);
    // A given environment replaces the inherited one; otherwise the child keeps this process's
    // variables.
    if (!environment.isEmpty())
        process->setProcessEnvironment(environment);
    process->start(program.isEmpty() ? m_program : program, arguments);
    m_processes << process;
    return process;
}

void ProgramRuns::killAll()
{
    for (QProcess *process : qAsConst(m_processes)) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            // The wait is bounded so that a process slow to die cannot hang teardown; it is
            // deleted either way.
            process->waitForFinished(5000);
        }
        delete process;
    }
    m_processes.clear();
    // Buffers kept under the deleted pointers go too, so a new process at a reused address starts
    // with empty output.
    m_output.clear();
}

QString ProgramRuns::output(QProcess *process)
{
    // readAll() drains QProcess's own buffer, so each read is added here; without this, a second
    // call would return only the newer bytes.
    QByteArray &kept = m_output[process];
    kept += process->readAll();
    return QString::fromUtf8(kept);
}

bool ProgramRuns::waitForOutput(QProcess *process, const QString &text, int timeoutMs)
{
    return QTest::qWaitFor([&]() { return output(process).contains(text); }, timeoutMs);
}

int ProgramRuns::runToEnd(QProcess *process, int timeoutMs)
{
    // waitForFinished() answers false for a process that has already ended.
    if (process->state() != QProcess::NotRunning && !process->waitForFinished(timeoutMs))
        return -1000;
    // After a crash the exit code means nothing, so it is reported as -2000.
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -2000;
}

int ProgramRuns::quit(QProcess *process)
{
    QString error;
    if (!FileWatcher::fireEvent(FileWatcher::QuitApplication, &error)) {
        qWarning("%s", qPrintable(error));
        return -3000;
    }
    return runToEnd(process);
}

double ProgramRuns::childCpuSeconds()
{
    rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    // Only children that have ended and been waited for are counted. For example, 1 s and 500000
    // µs of user time plus 0 s and 700000 µs of system time gives 1 + 0 + 1.2 = 2.2 seconds.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

#pragma once

#include <QHash>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QProcess;

// The program's processes one test starts, output and errors merged and
// kept whole; what still runs when the test ends is killed.
class ProgramRuns
{
public:
    ProgramRuns();
    ~ProgramRuns();

    // The build tree's program with arguments, or another program (setpriv,
    // say) when one is named; the process environment when none is given.
    QProcess *start(const QStringList &arguments, const QString &program = QString(),
                    const QProcessEnvironment &environment = QProcessEnvironment());
    // Kills and forgets every process started so far.
    void killAll();

    // Everything the process wrote so far.
    QString output(QProcess *process);
    bool waitForOutput(QProcess *process, const QString &text, int timeoutMs = 20000);
    // Its exit code once it has ended; -1000 when it did not end in time,
    // -2000 when it crashed.
    static int runToEnd(QProcess *process, int timeoutMs = 20000);
    // The launcher's quit event, then runToEnd(); -3000 when the event could
    // not be written.
    static int quit(QProcess *process);
    // Processor time of this process's ended children so far.
    static double childCpuSeconds();

    QString program() const { return m_program; }

private:
    const QString m_program;
    QList<QProcess *> m_processes;
    QHash<QProcess *, QByteArray> m_output;
};

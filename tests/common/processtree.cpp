/*
 * Reads /proc files for processes by id: the NUL-separated command line, one field of the status
 * file, and the descendants of a process, found from the PPid of every process listed.
 */
#include "processtree.h"

#include <QDir>
#include <QFile>
#include <QHash>

QList<QByteArray> ProcessTree::commandLineOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The kernel ends cmdline with a NUL, so the list ends with an empty entry.
    return file.readAll().split('\0');
}

QList<qint64> ProcessTree::descendantsOf(qint64 root)
{
    QHash<qint64, qint64> parent;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        // A process whose status cannot be read gets parent 0, which ends any walk that reaches
        // it.
        if (ok)
            parent.insert(pid, statusValue(pid, "PPid").toLongLong());
    }
    QList<qint64> found;
    for (auto it = parent.constBegin(); it != parent.constEnd(); ++it) {
        // Walks up from each process's parent until it reaches root, init (1), or an id missing
        // from the map (-1); root itself is never reported, since each walk starts at the parent.
        for (qint64 up = it.value(); up > 1; up = parent.value(up, -1)) {
            if (up == root) {
                found << it.key();
                break;
            }
        }
    }
    return found;
}

QByteArray ProcessTree::statusValue(qint64 pid, const QByteArray &name)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray prefix = name + ':';
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    }
    return {};
}

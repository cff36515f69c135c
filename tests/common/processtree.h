#pragma once

#include <QByteArray>
#include <QList>

// What /proc says of the processes a test started, and of theirs.
namespace ProcessTree {

// The arguments a process runs with (empty once it is gone).
QList<QByteArray> commandLineOf(qint64 pid);

// Every process below root, children and theirs, in no order.
QList<qint64> descendantsOf(qint64 root);

// A line of /proc/<pid>/status ("Seccomp", "NoNewPrivs", ...), its value
// alone; empty when the process or the line is not there.
QByteArray statusValue(qint64 pid, const QByteArray &name);

} // namespace ProcessTree

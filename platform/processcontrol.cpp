/*
 * Reads and limits child processes through /proc/<pid>/status and kernel calls. statusOf reads the
 * whole status text once and gives an empty array when the file cannot be opened. statusKilobytes
 * picks one field's kB number out of that text. writtenBytes and anonymousBytes report -1 for an
 * empty status, and limitDataGrowth sets RLIMIT_DATA relative to the current VmData.
 */
#include "processcontrol.h"

#include <QByteArray>
#include <QFile>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace ProcessControl {

namespace {

QByteArray statusOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 statusKilobytes(const QByteArray &status, const QByteArray &name)
{
    // Searching for a newline before the name matches only a field at the start of a line. The
    // value starts after the newline, name and colon: with the match at 10 and "VmData", it starts
    // at 18, and "  1234 kB" trims and splits to 1234. A missing field gives 0.
    const int at = status.indexOf("\n" + name + ':');
    if (at < 0)
        return 0;
    const int end = status.indexOf('\n', at + 1);
    const QByteArray value = status.mid(at + name.size() + 2, end < 0 ? -1 : end - at - name.size() - 2);
    return value.trimmed().split(' ').value(0).toLongLong();
}

} // namespace

bool end(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0;
}

bool limitDataGrowth(qint64 pid, qint64 bytes)
{
    // Counted from what is mapped already: a build with sanitizers maps
    // terabytes of shadow memory it never writes to.
    const qint64 allowed = statusKilobytes(statusOf(pid), "VmData") * 1024 + bytes;
    // Soft and hard limits are set alike. An unreadable status counts VmData as 0, so the limit is
    // just bytes.
    const rlimit limit{rlim_t(allowed), rlim_t(allowed)};
    return pid > 0 && ::prlimit(pid_t(pid), RLIMIT_DATA, &limit, nullptr) == 0;
}

qint64 writtenBytes(qint64 pid)
{
    const QByteArray status = statusOf(pid);
    if (status.isEmpty())
        return -1;
    return (statusKilobytes(status, "RssAnon") + statusKilobytes(status, "RssShmem")) * 1024;
}

qint64 anonymousBytes(qint64 pid)
{
    const QByteArray status = statusOf(pid);
    return status.isEmpty() ? -1 : statusKilobytes(status, "RssAnon") * 1024;
}

qint64 physicalMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long size = ::sysconf(_SC_PAGESIZE);
    // sysconf answers -1 on failure, which the positive checks turn into 0.
    return pages > 0 && size > 0 ? qint64(pages) * size : 0;
}

} // namespace ProcessControl

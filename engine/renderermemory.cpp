#include "renderermemory.h"

#include <QFile>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

RendererMemory *current = nullptr;

qint64 statusKilobytes(const QByteArray &status, const QByteArray &name)
{
    const int at = status.indexOf("\n" + name + ':');
    if (at < 0)
        return 0;
    const int end = status.indexOf('\n', at + 1);
    const QByteArray value = status.mid(at + name.size() + 2, end < 0 ? -1 : end - at - name.size() - 2);
    return value.trimmed().split(' ').value(0).toLongLong();
}

qint64 physicalMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long size = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? qint64(pages) * size : 0;
}

// The data a process has mapped for writing, whether it wrote to it or not.
qint64 mappedDataBytes(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return statusKilobytes(file.readAll(), "VmData") * 1024;
}

// The kernel refuses what goes past it, so an allocation far over the bound
// fails in the page instead of growing the process first. Counted from what
// the renderer has mapped already: a build with sanitizers maps terabytes
// of shadow memory it never writes to.
void limitData(qint64 pid, qint64 bytes)
{
    const qint64 allowed = mappedDataBytes(pid) + bytes;
    const rlimit limit{rlim_t(allowed), rlim_t(allowed)};
    if (::prlimit(pid_t(pid), RLIMIT_DATA, &limit, nullptr) != 0)
        qInfo("[Tradory] renderer %lld: no data limit could be set", pid);
}

} // namespace

RendererMemory::RendererMemory(qint64 limitBytes, QObject *parent)
    : QObject(parent)
    , m_limitBytes(limitBytes)
    , m_timer(new QTimer(this))
{
    current = this;
    m_timer->setInterval(sampleIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &RendererMemory::sample);
}

RendererMemory::~RendererMemory()
{
    if (current == this)
        current = nullptr;
}

RendererMemory *RendererMemory::instance()
{
    return current;
}

qint64 RendererMemory::limitFromEnvironment()
{
    bool ok = false;
    const qint64 asked = qEnvironmentVariable(limitVariable).toLongLong(&ok);
    if (ok && asked > 0)
        return qMax(asked, smallestLimitMb) * 1024 * 1024;
    return qMax(physicalMemoryBytes() / machineShare, smallestLimitMb * 1024 * 1024);
}

qint64 RendererMemory::writtenBytesOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray status = file.readAll();
    if (status.isEmpty())
        return -1;
    return (statusKilobytes(status, "RssAnon") + statusKilobytes(status, "RssShmem")) * 1024;
}

void RendererMemory::watch(qint64 pid)
{
    if (pid <= 0 || m_watched.contains(pid))
        return;
    // A new process under an id that an ended one had.
    m_ended.remove(pid);
    m_watched.insert(pid, 0);
    limitData(pid, 2 * m_limitBytes);
    if (!m_timer->isActive())
        m_timer->start();
}

void RendererMemory::sample()
{
    for (auto it = m_watched.begin(); it != m_watched.end();) {
        const qint64 used = writtenBytesOf(it.key());
        if (used < 0) {
            it = m_watched.erase(it);
            continue;
        }
        it.value() = used;
        if (used > m_limitBytes)
            end(it.key(), used);
        ++it;
    }
    if (m_watched.isEmpty())
        m_timer->stop();
}

void RendererMemory::end(qint64 pid, qint64 usedBytes)
{
    if (m_ended.contains(pid))
        return;
    m_ended.insert(pid);
    qWarning("[Tradory] a renderer used %lld MiB, over its limit of %lld MiB: ended", usedBytes >> 20,
             m_limitBytes >> 20);
    ::kill(pid_t(pid), SIGKILL);
    emit rendererEnded(pid, usedBytes);
}

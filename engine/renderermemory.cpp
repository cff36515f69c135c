/*
 * Watches renderer processes by id. While any is watched, each one's written memory is sampled
 * every second, and those past the limit are ended. The newest instance is the one that instance()
 * returns. Ended ids are remembered so a page can still ask why its renderer died, and a reused id
 * is forgotten when it is watched again.
 */
#include "renderermemory.h"

#include "processcontrol.h"

#include <QTimer>

namespace {

RendererMemory *current = nullptr;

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
    // TRADORY_RENDERER_MEMORY_MB=256 gives 512 MiB, the floor. A non-number, zero or a negative
    // value falls back to the machine's share, so 16 GiB of memory gives 2 GiB.
    if (ok && asked > 0)
        return qMax(asked, smallestLimitMb) * 1024 * 1024;
    return qMax(ProcessControl::physicalMemoryBytes() / machineShare, smallestLimitMb * 1024 * 1024);
}

void RendererMemory::watch(qint64 pid)
{
    if (pid <= 0 || m_watched.contains(pid))
        return;
    // A new process under an id that an ended one had.
    m_ended.remove(pid);
    m_watched.insert(pid, 0);
    // The kernel refuses what goes past twice the bound, so an allocation
    // far over it fails in the page instead of growing the process first.
    if (!ProcessControl::limitDataGrowth(pid, 2 * m_limitBytes))
        qInfo("[Tradory] renderer %lld: no data limit could be set", pid);
    if (!m_timer->isActive())
        m_timer->start();
}

void RendererMemory::sample()
{
    for (auto it = m_watched.begin(); it != m_watched.end();) {
        const qint64 used = ProcessControl::writtenBytes(it.key());
        // A negative reading drops the process from the watch, but any mark that it was ended
        // stays.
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
    // A process sampled again before it exits is not ended or reported twice.
    if (m_ended.contains(pid))
        return;
    m_ended.insert(pid);
    qWarning("[Tradory] a renderer used %lld MiB, over its limit of %lld MiB: ended", usedBytes >> 20,
             m_limitBytes >> 20);
    ProcessControl::end(pid);
    emit rendererEnded(pid, usedBytes);
}

/*
 * Probes a page on a timer and reports when a probe goes unanswered too long. Each tick either
 * checks how long the pending probe has waited or sends a new one under a fresh number. Its
 * answer, through a guarded pointer, ends the wait and the unresponsive state. Pauses nest by
 * count.
 */
#include "pagehangwatch.h"

#include <QPointer>
#include <QTimer>

PageHangWatch::PageHangWatch(Probe probe, QObject *parent, int probeIntervalMs, int unresponsiveMs)
    : QObject(parent)
    , m_probe(std::move(probe))
    , m_timer(new QTimer(this))
    , m_unresponsiveMs(unresponsiveMs)
{
    m_timer->setInterval(probeIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &PageHangWatch::tick);
    m_timer->start();
}

void PageHangWatch::pause()
{
    if (m_pauses++ == 0)
        m_timer->stop();
}

void PageHangWatch::resume()
{
    // An unmatched resume is ignored, and only the last of nested pauses starts the timer again.
    if (m_pauses == 0 || --m_pauses > 0)
        return;
    // The time spent waiting for the user is not the page's.
    restart();
    m_timer->start();
}

void PageHangWatch::restart()
{
    m_waitingFor = 0;
}

void PageHangWatch::tick()
{
    if (m_waitingFor != 0) {
        if (m_waiting.elapsed() >= m_unresponsiveMs)
            setUnresponsive(true);
        return;
    }
    m_waitingFor = ++m_lastProbe;
    m_waiting.start();
    const quint64 probe = m_waitingFor;
    // The answer may come after this watch is destroyed.
    const QPointer<PageHangWatch> self(this);
    m_probe([self, probe]() {
        if (self)
            self->answered(probe);
    });
}

void PageHangWatch::answered(quint64 probe)
{
    // Any answer shows the renderer runs again, an older probe's too.
    if (probe == m_waitingFor)
        m_waitingFor = 0;
    setUnresponsive(false);
}

void PageHangWatch::setUnresponsive(bool unresponsive)
{
    if (m_unresponsive == unresponsive)
        return;
    m_unresponsive = unresponsive;
    emit unresponsiveChanged(unresponsive);
}

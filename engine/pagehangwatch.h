#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <functional>

class QTimer;

// Whether a page's renderer still answers. A page whose script runs without
// end answers no script of ours either: a small one is sent now and then,
// and one left unanswered long enough makes the page unresponsive until an
// answer comes.
class PageHangWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultProbeIntervalMs = 2000;
    static constexpr int defaultUnresponsiveMs = 5000;

    // Sends one probe; calls answered when the renderer ran it.
    using Probe = std::function<void(std::function<void()> answered)>;

    explicit PageHangWatch(Probe probe, QObject *parent = nullptr, int probeIntervalMs = defaultProbeIntervalMs,
                           int unresponsiveMs = defaultUnresponsiveMs);

    // While the page waits for its user (a dialog), its silence says nothing.
    void pause();
    void resume();
    // A new document or a new renderer: what was sent before is void.
    void restart();
    bool isUnresponsive() const { return m_unresponsive; }

signals:
    void unresponsiveChanged(bool unresponsive);

private:
    void tick();
    void answered(quint64 probe);
    void setUnresponsive(bool unresponsive);

    Probe m_probe;
    QTimer *m_timer;
    const int m_unresponsiveMs;
    int m_pauses = 0;
    quint64 m_lastProbe = 0;
    // The probe still waited for, 0 when none is.
    quint64 m_waitingFor = 0;
    QElapsedTimer m_waiting;
    bool m_unresponsive = false;
};

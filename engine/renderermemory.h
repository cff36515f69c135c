#pragma once

#include <QHash>
#include <QObject>
#include <QSet>

class QTimer;

// Bounds the memory of every renderer. A renderer whose own memory (what it
// wrote to, not the libraries it shares) grows past the limit is ended, as
// if it had crashed, and its pages learn why. The kernel stops a renderer
// that asks for far more at once: its data limit is set to twice the bound
// above what it has when it is first watched, so a single huge allocation
// fails in the page instead.
class RendererMemory : public QObject
{
    Q_OBJECT
public:
    static constexpr int sampleIntervalMs = 1000;
    // Set from the environment, in MiB; else a share of the machine's memory.
    static constexpr const char limitVariable[] = "TRADORY_RENDERER_MEMORY_MB";
    static constexpr int machineShare = 8;
    static constexpr qint64 smallestLimitMb = 512;

    explicit RendererMemory(qint64 limitBytes, QObject *parent = nullptr);
    ~RendererMemory() override;

    // The one the pages report their renderers to; none in a program
    // without an engine.
    static RendererMemory *instance();
    // The limit the environment asks for, else the machine's share. Read
    // once by the engine's settings.
    static qint64 limitFromEnvironment();

    qint64 limitBytes() const { return m_limitBytes; }
    void watch(qint64 pid);
    // Whether this renderer was ended for its memory.
    bool endedForMemory(qint64 pid) const { return m_ended.contains(pid); }
    // Its memory as last seen, in bytes; -1 when it is not watched.
    qint64 lastSeenBytes(qint64 pid) const { return m_watched.value(pid, -1); }

signals:
    void rendererEnded(qint64 pid, qint64 usedBytes);

private:
    void sample();
    void end(qint64 pid, qint64 usedBytes);

    const qint64 m_limitBytes;
    QTimer *m_timer;
    QHash<qint64, qint64> m_watched;
    // Kept until the process id could come back: ended renderers are
    // reported to their pages after they are gone.
    QSet<qint64> m_ended;
};

/*
 * Runs mutter as a nested Wayland compositor on a private X server under dbus-run-session, and
 * answers the Desktop queries by reading mutter's verbose log as it grows. start() resets all
 * parsed state, starts the X server, then the compositor, and opens its log file for reading.
 * readLog() appends newly completed lines of interest to m_log and holds any unfinished tail in
 * m_partial. windows(), count() and lastChange() each call readLog() first and then scan m_log
 * from its start, so their answers cover everything logged since start().
 */
#include "mutterwaylanddesktop.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>


MutterWaylandDesktop::MutterWaylandDesktop(QObject *parent)
    : Desktop(QStringLiteral("mutter-wayland"), PointerInput | WindowFrames | HonoursMaximise | LogsWindowChanges, parent)
{
}

QString MutterWaylandDesktop::missing() const
{
    return missingProgram({QStringLiteral("mutter"), QStringLiteral("dbus-run-session"), QStringLiteral("Xvfb"),
                           QStringLiteral("xdotool")},
                          true);
}

bool MutterWaylandDesktop::start()
{
    // Stopping first lets start() be called again; clearing the parsed state keeps window names
    // from an earlier session from matching this one.
    stop();
    m_log.clear();
    m_partial.clear();
    m_titled.clear();
    m_gone.clear();
    nameSocket();
    if (!startXServer())
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MUTTER_VERBOSE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("MUTTER_DEBUG_DUMMY_MODE_SPECS"), QStringLiteral("1280x1024"));
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The shell says which process mutter will be (it keeps the id across
    // exec); mutter's own log goes to the error output.
    const QString script = QStringLiteral("echo $$; exec mutter --wayland --nested --no-x11 --wayland-display=") + m_socket;
    if (!m_compositor.start(QStringLiteral("dbus-run-session"), {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script},
                               m_folder.filePath(QStringLiteral("mutter")), environment))
        return false;
    // The shell's first output line is its process id, which mutter keeps after exec; with no
    // line, value(0) is empty, toLongLong gives 0 and the check below makes start() fail.
    m_compositor.setPid(m_compositor.waitForLines(1, 20000).value(0).toLongLong());
    if (m_compositor.pid() <= 0 || !waitForSocket(m_compositor))
        return false;
    m_compositorLog.close();
    m_compositorLog.setFileName(m_compositor.logPath());
    // Unbuffered, so each readAll() reads straight from the file what mutter has written since the
    // last read.
    return m_compositorLog.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool MutterWaylandDesktop::stop()
{
    // dbus-run-session passes no signal on; once mutter has gone it ends the
    // bus itself.
    const bool clean = m_compositor.stop(10000);
    readLog();
    // The X server is stopped even when the compositor did not stop cleanly; the result is false
    // if either one failed.
    return m_server.stop() && clean;
}

void MutterWaylandDesktop::readLog()
{
    if (!m_compositorLog.isOpen())
        return;
    m_partial += m_compositorLog.readAll();
    // Only text up to the last newline is split: "a\nb\nc" yields lines a and b and leaves c in
    // m_partial for the next read.
    const int end = m_partial.lastIndexOf('\n');
    if (end < 0)
        return;
    const QList<QByteArray> lines = m_partial.left(end).split('\n');
    m_partial.remove(0, end + 1);
    for (const QByteArray &line : lines) {
        if (line.contains("GEOMETRY: Constraining ") || line.contains("GEOMETRY: info->current is ")
            || line.contains("WINDOW_OPS: ") || line.contains("WINDOW_STATE: Showing window ") || line.contains("WARNING")
            || line.contains("CRITICAL"))
            m_log << QString::fromUtf8(line);
    }
}

QString MutterWaylandDesktop::window(const QString &title)
{
    // A title keeps the window it was first given, even after that window has closed.
    if (m_titled.contains(title))
        return m_titled.value(title);
    // Popups such as tooltips are windows to mutter too.
    for (const QString &window : windows()) {
        // Takes the oldest shown window that no title holds, that was not shown before
        // forgetWindows(), and whose last settled width is at least 696; a window with no geometry
        // change yet has a null frame of width 0 and is skipped.
        if (!m_titled.values().contains(window) && !m_gone.contains(window) && frame(window).width() >= 696) {
            m_titled.insert(title, window);
            return window;
        }
    }
    return QString();
}

void MutterWaylandDesktop::forgetWindows()
{
    m_titled.clear();
    // Every window shown so far is marked gone, so later titles go only to windows shown after
    // this call.
    m_gone = windows();
}

QStringList MutterWaylandDesktop::windows()
{
    readLog();
    // Only lines with "placed: 1" count, and a window shown many times is listed once, at its
    // first showing.
    static const QRegularExpression shown(QStringLiteral("Showing window (W\\d+),.* placed: 1"));
    QStringList found;
    for (const QString &line : m_log) {
        const QRegularExpressionMatch match = shown.match(line);
        if (match.hasMatch() && !found.contains(match.captured(1)))
            found << match.captured(1);
    }
    return found;
}

int MutterWaylandDesktop::count(const QString &lineEnd)
{
    readLog();
    return int(std::count_if(m_log.cbegin(), m_log.cend(), [&](const QString &line) { return line.endsWith(lineEnd); }));
}

QPair<QRect, QRect> MutterWaylandDesktop::lastChange(const QString &window)
{
    readLog();
    // "Constraining W0 in move from 241,128 796x637 to 261,142 796x637" opens
    // a change; the constraints then log what they make of it, the last one
    // being where the window ends up.
    static const QRegularExpression opens(
        QStringLiteral("GEOMETRY: Constraining (W\\d+) in \\S+ from (-?\\d+),(-?\\d+) (\\d+)x(\\d+) to "));
    static const QRegularExpression step(QStringLiteral("GEOMETRY: info->current is (-?\\d+),(-?\\d+) \\+(\\d+),(\\d+) after "));
    QPair<QRect, QRect> last;
    bool ours = false;
    QRect from;
    for (const QString &line : m_log) {
        const QRegularExpressionMatch change = opens.match(line);
        if (change.hasMatch()) {
            // Each opening line decides whether the steps after it belong to window; a change of
            // another window turns ours off until this window's next change.
            ours = change.captured(1) == window;
            if (ours)
                from = QRect(change.captured(2).toInt(), change.captured(3).toInt(), change.captured(4).toInt(), change.captured(5).toInt());
            continue;
        }
        const QRegularExpressionMatch result = step.match(line);
        // Each step overwrites last, so the result is the final step of the window's latest change
        // paired with that change's start: from 241,128 796x637 and a last step 261,142 +796,637
        // it gives (QRect(241,128,796,637), QRect(261,142,796,637)).
        if (ours && result.hasMatch())
            last = qMakePair(from, QRect(result.captured(1).toInt(), result.captured(2).toInt(), result.captured(3).toInt(),
                                         result.captured(4).toInt()));
    }
    return last;
}

QString MutterWaylandDesktop::logTail()
{
    readLog();
    // Before its log is read: what it said while starting.
    return m_log.isEmpty() ? m_compositor.logTail() : m_log.mid(qMax(0, m_log.size() - 40)).join(QLatin1Char('\n'));
}

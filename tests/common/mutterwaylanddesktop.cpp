#include "mutterwaylanddesktop.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>


namespace {

// Debian's own interpreter: it has the GObject bindings (python3-gi), which
// an interpreter earlier on PATH may lack.
const char systemPython[] = "/usr/bin/python3";

QString inputScript()
{
    return QFINDTESTDATA("mutterinput.py");
}

} // namespace

MutterWaylandDesktop::MutterWaylandDesktop(QObject *parent)
    : Desktop(QStringLiteral("mutter-wayland"), PointerInput | WindowFrames | HonoursMaximise | LogsWindowChanges, parent)
{
}

QString MutterWaylandDesktop::missing() const
{
    const QString program = missingProgram({QStringLiteral("mutter"), QStringLiteral("dbus-run-session")}, true);
    if (!program.isEmpty())
        return program;
    if (output(QString::fromLatin1(systemPython),
               {QStringLiteral("-c"), QStringLiteral("import gi; gi.require_version('Gio', '2.0'); from gi.repository import Gio; print()")})
            .isEmpty())
        return QStringLiteral("python3-gi");
    return inputScript().isEmpty() ? QStringLiteral("mutterinput.py") : QString();
}

QList<QPair<QByteArray, QByteArray>> MutterWaylandDesktop::environment() const
{
    return {{"WAYLAND_DISPLAY", m_socket.toUtf8()}, {"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", QByteArray()}};
}

bool MutterWaylandDesktop::start()
{
    stop();
    m_log.clear();
    m_partial.clear();
    m_titled.clear();
    m_gone.clear();
    const QRect monitor = screen();
    m_socket = QStringLiteral("tradory-mutter-%1").arg(QCoreApplication::applicationPid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MUTTER_VERBOSE"), QStringLiteral("1"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The shell says which process mutter will be (it keeps the id across
    // exec) and where the bus that dbus-run-session made is; mutter's own
    // log goes to the error output.
    const QString script = QStringLiteral("echo $$; echo \"$DBUS_SESSION_BUS_ADDRESS\"; "
                                          "exec mutter --wayland --headless --no-x11 --virtual-monitor %1x%2 --wayland-display=%3")
                               .arg(monitor.width()).arg(monitor.height()).arg(m_socket);
    if (!m_compositor.start(QStringLiteral("dbus-run-session"), {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script},
                            m_folder.filePath(QStringLiteral("mutter")), environment))
        return false;
    const QStringList said = m_compositor.waitForLines(2, 20000);
    m_compositor.setPid(said.value(0).toLongLong());
    const QString busAddress = said.value(1);
    const QString socketPath = qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + m_socket;
    if (m_compositor.pid() <= 0 || busAddress.isEmpty()
        || !m_compositor.waitFor([&]() { return QFileInfo::exists(socketPath); }, 20000))
        return false;
    m_compositorLog.close();
    m_compositorLog.setFileName(m_compositor.logPath());
    m_compositorLog.open(QIODevice::ReadOnly | QIODevice::Unbuffered);

    // One client for the whole run: mutter drops a session's virtual devices
    // when the client that made it goes.
    QProcessEnvironment inputEnvironment = QProcessEnvironment::systemEnvironment();
    inputEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    m_input.setProcessEnvironment(inputEnvironment);
    m_input.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_input.start(QString::fromLatin1(systemPython), {inputScript()});
    if (!m_input.waitForStarted())
        return false;
    if (!QTest::qWaitFor([this]() { return m_input.canReadLine() || m_input.state() == QProcess::NotRunning; }, 10000))
        return false;
    return m_input.readLine().trimmed() == "ready";
}

bool MutterWaylandDesktop::stop()
{
    if (m_input.state() != QProcess::NotRunning) {
        m_input.closeWriteChannel();
        if (!m_input.waitForFinished(5000)) {
            m_input.kill();
            m_input.waitForFinished(5000);
        }
    }
    // dbus-run-session passes no signal on; once mutter has gone it ends the
    // bus itself. Killing it instead would leave the bus daemon behind.
    const bool clean = m_compositor.stop(10000);
    readLog();
    return clean;
}

bool MutterWaylandDesktop::command(const QString &line)
{
    if (m_input.state() != QProcess::Running)
        return false;
    m_input.write(line.toUtf8() + '\n');
    if (!QTest::qWaitFor([this]() { return m_input.canReadLine(); }, 10000))
        return false;
    const QByteArray answer = m_input.readLine().trimmed();
    if (answer != "ok")
        qWarning().noquote() << "mutter input:" << line << "->" << QString::fromUtf8(answer);
    return answer == "ok";
}

bool MutterWaylandDesktop::moveTo(const QPoint &to)
{
    return command(QStringLiteral("to %1 %2").arg(to.x()).arg(to.y()));
}

bool MutterWaylandDesktop::click(const QPoint &at)
{
    return moveTo(at) && command(QStringLiteral("sleep 150")) && command(QStringLiteral("click"));
}

bool MutterWaylandDesktop::doubleClick(const QPoint &at)
{
    return moveTo(at) && command(QStringLiteral("sleep 150")) && command(QStringLiteral("double"));
}

bool MutterWaylandDesktop::drag(const QPoint &from, const QPoint &to)
{
    if (!moveTo(from) || !command(QStringLiteral("sleep 150")) || !command(QStringLiteral("press"))
        || !command(QStringLiteral("sleep 200")))
        return false;
    QPoint at = from;
    const int steps = 4;
    for (int step = 1; step <= steps; ++step) {
        const QPoint next = from + (to - from) * step / steps;
        if (!command(QStringLiteral("move %1 %2").arg(next.x() - at.x()).arg(next.y() - at.y()))
            || !command(QStringLiteral("sleep 100")))
            return false;
        at = next;
    }
    return command(QStringLiteral("sleep 300")) && command(QStringLiteral("release"));
}

void MutterWaylandDesktop::readLog()
{
    if (!m_compositorLog.isOpen())
        return;
    m_partial += m_compositorLog.readAll();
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
    if (m_titled.contains(title))
        return m_titled.value(title);
    // Popups such as tooltips are windows to mutter too.
    for (const QString &window : windows()) {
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
    m_gone = windows();
}

QStringList MutterWaylandDesktop::windows()
{
    readLog();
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
            ours = change.captured(1) == window;
            if (ours)
                from = QRect(change.captured(2).toInt(), change.captured(3).toInt(), change.captured(4).toInt(), change.captured(5).toInt());
            continue;
        }
        const QRegularExpressionMatch result = step.match(line);
        if (ours && result.hasMatch())
            last = qMakePair(from, QRect(result.captured(1).toInt(), result.captured(2).toInt(), result.captured(3).toInt(),
                                         result.captured(4).toInt()));
    }
    return last;
}

QString MutterWaylandDesktop::logTail()
{
    readLog();
    return m_log.mid(qMax(0, m_log.size() - 40)).join(QLatin1Char('\n'));
}

#include "x11desktop.h"

#include "programdriver.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <signal.h>

X11Desktop::X11Desktop(const QString &name, const QString &manager, QObject *parent)
    : Desktop(name, PointerInput | WindowFrames | Screenshots | HonoursMaximise | WindowManagement, parent)
    , m_manager(manager)
{
    // The bus daemon's complaints go to the error output, apart from the
    // process id that the mutter row reads from the standard output.
    m_process.setReadChannel(QProcess::StandardOutput);
}

X11Desktop::~X11Desktop()
{
    stop();
}

QString X11Desktop::missing() const
{
    QStringList programs{m_manager, QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("xprop"),
                         QStringLiteral("import")};
    if (m_manager != QLatin1String("openbox"))
        programs << QStringLiteral("dbus-run-session");
    for (const QString &program : qAsConst(programs)) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            return program;
    }
    return QString();
}

QList<QPair<QByteArray, QByteArray>> X11Desktop::environment() const
{
    return {{"DISPLAY", m_display.toUtf8()}, {"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", QByteArray()}};
}

bool X11Desktop::start()
{
    if (!startServer())
        return false;
    // A manager now and then quits before it announces itself while the
    // machine is busy (xfwm4, seen in full suite runs); that says
    // nothing of the program under test, so it gets a second try.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (startManager(20000))
            return true;
        qWarning("%s did not take the display (attempt %d): %s", qPrintable(m_manager), attempt + 1,
                 (m_process.readAllStandardOutput() + m_process.readAllStandardError()).right(2000).constData());
    }
    return false;
}

bool X11Desktop::startServer()
{
    // The server takes the first free display from :0 up and says which: no
    // race with servers that start beside it, and none with xvfb-run -a,
    // which counts from :99.
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-dpi"),
                                            QStringLiteral("96"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                            QStringLiteral("-noreset")});
    if (!m_server.waitForStarted()
        || !QTest::qWaitFor([this]() { return m_server.canReadLine() || m_server.state() == QProcess::NotRunning; }, 10000))
        return false;
    m_display = QLatin1Char(':') + QString::fromLatin1(m_server.readLine().trimmed());
    return m_display.size() > 1;
}

bool X11Desktop::startManager(int timeoutMs)
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
    m_managerPid = 0;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    m_process.setProcessEnvironment(environment);
    // mutter and xfwm4 each get a session bus of their own, so that they find
    // none of the machine's services; xfwm4 quits without one, as its
    // settings come from xfconfd on that bus. The shell prints the id the
    // manager keeps after exec.
    const QString onOwnBus = m_manager == QLatin1String("mutter") ? QStringLiteral("exec mutter --x11 --replace")
        : m_manager == QLatin1String("xfwm4")                     ? QStringLiteral("exec xfwm4 --compositor=off --replace")
                                                                  : QString();
    if (!onOwnBus.isEmpty()) {
        m_process.start(QStringLiteral("dbus-run-session"),
                        {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo $$; ") + onOwnBus});
        if (!m_process.waitForStarted() || !QTest::qWaitFor([this]() { return m_process.canReadLine(); }, timeoutMs))
            return false;
        m_managerPid = m_process.readLine().trimmed().toLongLong();
        if (m_managerPid <= 0)
            return false;
    } else {
        m_process.start(m_manager, {QStringLiteral("--replace")});
    }
    if (!m_process.waitForStarted())
        return false;
    if (!m_managerPid)
        m_managerPid = m_process.processId();
    const QString announced = announcedName();
    return QTest::qWaitFor([&]() { return runningName() == announced; }, timeoutMs);
}

bool X11Desktop::stop()
{
    bool clean = true;
    if (m_process.state() != QProcess::NotRunning) {
        if (m_managerPid > 0)
            ::kill(pid_t(m_managerPid), SIGTERM);
        clean = m_process.waitForFinished(5000);
        if (!clean) {
            if (m_managerPid > 0)
                ::kill(pid_t(m_managerPid), SIGKILL);
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            clean = false;
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    return clean;
}

QString X11Desktop::announcedName() const
{
    if (m_manager == QLatin1String("xfwm4"))
        return QStringLiteral("Xfwm4");
    return m_manager.left(1).toUpper() + m_manager.mid(1);
}

QString X11Desktop::xprop(const QStringList &arguments) const
{
    QProcess process;
    process.start(QStringLiteral("xprop"), QStringList{QStringLiteral("-display"), m_display} + arguments);
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
    return process.exitCode() == 0 ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
}

QString X11Desktop::runningName() const
{
    const QString check = xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    const QRegularExpressionMatch id = QRegularExpression(QStringLiteral("window id # (0x[0-9a-f]+)")).match(check);
    if (!id.hasMatch())
        return QString();
    // A stale id names no window any more, and xprop fails on it.
    const QString name = xprop({QStringLiteral("-id"), id.captured(1), QStringLiteral("_NET_WM_NAME")});
    const QRegularExpressionMatch quoted = QRegularExpression(QStringLiteral("= \"(.*)\"")).match(name);
    return quoted.hasMatch() ? quoted.captured(1) : QString();
}

QString X11Desktop::window(const QString &title)
{
    const QStringList found = ProgramDriver::windows(title);
    return found.size() == 1 ? found.first() : QString();
}

QRect X11Desktop::frame(const QString &window)
{
    return ProgramDriver::geometry(window);
}

bool X11Desktop::isMaximised(const QString &window)
{
    const QString state = ProgramDriver::windowProperty(window, QStringLiteral("_NET_WM_STATE"));
    return state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT"))
        && state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

bool X11Desktop::xdotool(const QStringList &arguments)
{
    int exitCode = -1;
    ProgramDriver::run(QStringLiteral("xdotool"), arguments, &exitCode);
    return exitCode == 0;
}

bool X11Desktop::click(const QPoint &at)
{
    ProgramDriver::click(at);
    return true;
}

bool X11Desktop::doubleClick(const QPoint &at)
{
    ProgramDriver::doubleClick(at);
    return true;
}

bool X11Desktop::drag(const QPoint &from, const QPoint &to)
{
    ProgramDriver::drag(from, to);
    return true;
}

QImage X11Desktop::screenshot()
{
    QProcess import;
    import.start(QStringLiteral("import"), {QStringLiteral("-display"), m_display, QStringLiteral("-window"),
                                            QStringLiteral("root"), QStringLiteral("ppm:-")});
    if (!import.waitForFinished(10000)) {
        import.kill();
        import.waitForFinished();
        return QImage();
    }
    return QImage::fromData(import.readAllStandardOutput(), "PPM");
}

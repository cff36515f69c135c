#include "x11desktop.h"

#include "programdriver.h"

#include <QRegularExpression>

X11Desktop::X11Desktop(const QString &name, const QString &manager, QObject *parent)
    : Desktop(name, PointerInput | WindowFrames | Screenshots | HonoursMaximise | WindowManagement, parent)
    , m_manager(manager)
{
}

QString X11Desktop::missing() const
{
    QStringList programs{m_manager, QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("xprop"),
                         QStringLiteral("import")};
    if (m_manager != QLatin1String("openbox"))
        programs << QStringLiteral("dbus-run-session");
    return missingProgram(programs, false);
}

bool X11Desktop::start()
{
    if (!startXServer())
        return false;
    // A manager now and then quits before it announces itself while the
    // machine is busy (xfwm4, seen in full suite runs); that says
    // nothing of the program under test, so it gets a second try.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (startManager())
            return true;
        qWarning("%s did not take the display (attempt %d): %s", qPrintable(m_manager), attempt + 1, qPrintable(logTail()));
    }
    return false;
}

bool X11Desktop::startManager()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    const QString log = m_folder.filePath(m_manager);
    // mutter and xfwm4 each get a session bus of their own, so that they find
    // none of the machine's services; xfwm4 quits without one, as its
    // settings come from xfconfd on that bus. The shell prints the id the
    // manager keeps after exec.
    const QString onOwnBus = m_manager == QLatin1String("mutter") ? QStringLiteral("exec mutter --x11 --replace")
        : m_manager == QLatin1String("xfwm4")                     ? QStringLiteral("exec xfwm4 --compositor=off --replace")
                                                                  : QString();
    if (onOwnBus.isEmpty()) {
        if (!m_process.start(m_manager, {QStringLiteral("--replace")}, log, environment))
            return false;
    } else {
        if (!m_process.start(QStringLiteral("dbus-run-session"),
                             {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo $$; ") + onOwnBus},
                             log, environment))
            return false;
        const qint64 pid = m_process.waitForLines(1, 20000).value(0).toLongLong();
        if (pid <= 0)
            return false;
        m_process.setPid(pid);
    }
    const QString announced = m_manager == QLatin1String("xfwm4") ? QStringLiteral("Xfwm4")
                                                                  : m_manager.left(1).toUpper() + m_manager.mid(1);
    return m_process.waitFor([&]() { return runningName() == announced; }, 20000);
}

bool X11Desktop::stop()
{
    const bool manager = m_process.stop();
    return m_server.stop() && manager;
}

QString X11Desktop::xprop(const QStringList &arguments) const
{
    return QString::fromUtf8(output(QStringLiteral("xprop"), QStringList{QStringLiteral("-display"), m_display} + arguments));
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

QImage X11Desktop::screenshot()
{
    return QImage::fromData(output(QStringLiteral("import"), {QStringLiteral("-display"), m_display, QStringLiteral("-window"),
                                                              QStringLiteral("root"), QStringLiteral("ppm:-")}),
                            "PPM");
}

/*
 * Builds each named desktop, points this process at it through environment variables, and gives
 * the subclasses shared helpers. These start an Xvfb, name and await a Wayland socket, find
 * missing programs, run short commands and drive the pointer through xdotool and ProgramDriver. A
 * desktop's display and socket are kept in m_display and m_socket, which enter() turns into
 * DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM.
 */
#include "desktop.h"

#include "mutterwaylanddesktop.h"
#include "programdriver.h"
#include "swaydesktop.h"
#include "westondesktop.h"
#include "x11desktop.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Success only on exit code 0; the code starts at -1, so a run that leaves it untouched counts as
// a failure.
bool xdotool(const QStringList &arguments)
{
    int exitCode = -1;
    ProgramDriver::run(QStringLiteral("xdotool"), arguments, &exitCode);
    return exitCode == 0;
}

} // namespace

Desktop::Desktop(const QString &name, Capabilities capabilities, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_capabilities(capabilities)
{
}

QStringList Desktop::names()
{
    return {QStringLiteral("openbox"), QStringLiteral("mutter-x11"), QStringLiteral("xfwm4"),
            QStringLiteral("sway"),    QStringLiteral("mutter-wayland"), QStringLiteral("weston")};
}

Desktop *Desktop::create(const QString &name, QObject *parent)
{
    // openbox and xfwm4 pass their own name twice; mutter-x11 passes mutter as the second
    // argument.
    if (name == QLatin1String("openbox") || name == QLatin1String("xfwm4"))
        return new X11Desktop(name, name, parent);
    if (name == QLatin1String("mutter-x11"))
        return new X11Desktop(name, QStringLiteral("mutter"), parent);
    if (name == QLatin1String("sway"))
        return new SwayDesktop(parent);
    if (name == QLatin1String("mutter-wayland"))
        return new MutterWaylandDesktop(parent);
    if (name == QLatin1String("weston"))
        return new WestonDesktop(parent);
    return nullptr;
}

void Desktop::enter() const
{
    // An empty value removes the variable rather than setting it empty, so a desktop without an X
    // server or a socket leaves no DISPLAY or WAYLAND_DISPLAY from another desktop behind.
    const auto set = [](const char *variable, const QString &value) {
        if (value.isEmpty())
            qunsetenv(variable);
        else
            qputenv(variable, QFile::encodeName(value));
    };
    set("WAYLAND_DISPLAY", m_socket);
    set("DISPLAY", m_display);
    set("QT_QPA_PLATFORM", m_socket.isEmpty() ? QStringLiteral("xcb") : QStringLiteral("wayland"));
}

bool Desktop::moveTo(const QPoint &to)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
}

// Unlike moveTo, these answer true whatever ProgramDriver did.
bool Desktop::click(const QPoint &at)
{
    ProgramDriver::click(at);
    return true;
}

bool Desktop::doubleClick(const QPoint &at)
{
    ProgramDriver::doubleClick(at);
    return true;
}

bool Desktop::drag(const QPoint &from, const QPoint &to)
{
    ProgramDriver::drag(from, to);
    return true;
}

QString Desktop::missingProgram(const QStringList &programs, bool wayland)
{
    for (const QString &program : programs) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            return program;
    }
    // For a Wayland desktop the generic Wayland platform plugin of Qt 5 must exist at this path;
    // its absence is reported as qtwayland5.
    if (wayland && !QFileInfo::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/qt5/plugins/platforms/libqwayland-generic.so")))
        return QStringLiteral("qtwayland5");
    return QString();
}

bool Desktop::startXServer()
{
    // Cleared first, so that a failed start leaves no display of an earlier server.
    m_display.clear();
    // With -displayfd 1, Xvfb picks the display and writes its number to standard output, which
    // goes to xvfb.out; -noreset keeps the server up when its last client leaves.
    if (!m_server.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("1280x1024x24"), QStringLiteral("-dpi"), QStringLiteral("96"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp"), QStringLiteral("-noreset")},
                      m_folder.filePath(QStringLiteral("xvfb"))))
        return false;
    // Waits up to 10 s for that first line: "1\n" gives ":1". No line, or an empty one, fails the
    // start.
    const QString number = m_server.waitForLines(1, 10000).value(0).trimmed();
    if (!number.isEmpty())
        m_display = QLatin1Char(':') + number;
    return !number.isEmpty();
}

void Desktop::nameSocket()
{
    // One name per desktop and test process (sway in process 4242 ends in sway-4242), so
    // compositors of runs side by side never share a socket.
    m_socket = QStringLiteral("tradory-%1-%2").arg(m_name).arg(QCoreApplication::applicationPid());
}

bool Desktop::waitForSocket(DesktopProcess &compositor)
{
    // The wait stops early and fails once the compositor has exited, or after 20 s.
    const QString path = qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + m_socket;
    return compositor.waitFor([&]() { return QFileInfo::exists(path); }, 20000);
}

QByteArray Desktop::output(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                           const QString &folder)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // A program still running after 10 s is killed and reaped, and the caller gets empty output,
    // as for a nonzero exit.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return QByteArray();
    }
    return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
}

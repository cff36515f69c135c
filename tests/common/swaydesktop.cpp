#include "swaydesktop.h"

#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t nobody = 65534;

const char swayConfig[] = "xwayland disable\n"
                          "output * resolution 1280x1024\n"
                          "default_border none\n"
                          "default_floating_border none\n"
                          "focus_follows_mouse no\n"
                          "for_window [app_id=\".*\"] floating enable\n";

QRect rectOf(const QJsonObject &node)
{
    const QJsonObject rect = node.value(QLatin1String("rect")).toObject();
    return QRect(rect.value(QLatin1String("x")).toInt(), rect.value(QLatin1String("y")).toInt(),
                 rect.value(QLatin1String("width")).toInt(), rect.value(QLatin1String("height")).toInt());
}

// Views (they have an app id or a process) under node, depth first.
void collectViews(const QJsonObject &node, QList<QJsonObject> &views)
{
    if (node.contains(QLatin1String("pid")))
        views << node;
    for (const char *key : {"nodes", "floating_nodes"}) {
        for (const QJsonValue &child : node.value(QLatin1String(key)).toArray())
            collectViews(child.toObject(), views);
    }
}

} // namespace

SwayDesktop::SwayDesktop(QObject *parent)
    : Desktop(QStringLiteral("sway"), PointerInput | WindowFrames | Screenshots, parent)
{
}

SwayDesktop::~SwayDesktop()
{
    stop();
}

QString SwayDesktop::missing() const
{
    for (const char *program : {"sway", "swaymsg", "grim"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return QString::fromLatin1(program);
    }
    if (!QFileInfo::exists(VirtualPointer::toolPath()))
        return QStringLiteral("the test tree's virtualpointer (wayland-client)");
    return missingWaylandPlatform();
}

QList<QPair<QByteArray, QByteArray>> SwayDesktop::environment() const
{
    return {{"WAYLAND_DISPLAY", QFile::encodeName(m_socket)}, {"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", QByteArray()}};
}

bool SwayDesktop::start()
{
    if (!startCompositor())
        return false;
    return m_pointer.start(m_socket, screen().size());
}

bool SwayDesktop::startCompositor()
{
    stop();
    if (!m_runtime.isValid())
        return false;
    const QByteArray runtime = QFile::encodeName(m_runtime.path());
    const QByteArray config = runtime + "/sway.conf";
    const QByteArray log = runtime + "/compositor.log";
    QFile file(QFile::decodeName(config));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(swayConfig) < 0)
        return false;
    file.close();
    const bool root = ::geteuid() == 0;
    if (root) {
        // The folder stays closed to others, as a runtime folder must be.
        for (const QByteArray &path : {runtime, config})
            if (::chown(path.constData(), nobody, nobody) != 0 && path == runtime)
                return false;
    }
    const QByteArray program = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("sway")));

    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // A group of its own, ended as one.
        ::setsid();
        const int out = ::open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        if (root) {
            ::fchown(out, nobody, nobody);
            if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0
                || ::setresuid(nobody, nobody, nobody) != 0)
                ::_exit(126);
        }
        const QByteArray home = "HOME=" + runtime;
        const QByteArray xdg = "XDG_RUNTIME_DIR=" + runtime;
        char *environment[] = {const_cast<char *>("PATH=/usr/local/bin:/usr/bin:/bin"),
                               const_cast<char *>(home.constData()),
                               const_cast<char *>(xdg.constData()),
                               const_cast<char *>("WLR_BACKENDS=headless"),
                               const_cast<char *>("WLR_RENDERER=pixman"),
                               const_cast<char *>("WLR_LIBINPUT_NO_DEVICES=1"),
                               const_cast<char *>("WLR_HEADLESS_OUTPUTS=1"),
                               nullptr};
        char *arguments[] = {const_cast<char *>(program.constData()), const_cast<char *>("-c"),
                             const_cast<char *>(config.constData()), nullptr};
        ::execve(program.constData(), arguments, environment);
        ::_exit(127);
    }
    m_pid = pid;
    if (!waitForSockets(15000)) {
        stop();
        return false;
    }
    return true;
}

bool SwayDesktop::waitForSockets(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    const QDir folder(m_runtime.path());
    while (timer.elapsed() < timeoutMs) {
        if (!isRunning())
            return false;
        const QStringList sockets = folder.entryList({QStringLiteral("wayland-*")}, QDir::System);
        const QStringList ipc = folder.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
        if (!sockets.isEmpty() && !ipc.isEmpty()) {
            m_socket = folder.filePath(sockets.first());
            m_ipcSocket = folder.filePath(ipc.first());
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

bool SwayDesktop::stop()
{
    m_pointer.stop();
    if (m_pid <= 0)
        return true;
    const pid_t group = m_pid;
    ::kill(-group, SIGTERM);
    bool ended = false;
    for (int attempt = 0; attempt < 100 && !ended; ++attempt) {
        ended = ::waitpid(group, nullptr, WNOHANG) == group;
        if (!ended)
            QThread::msleep(50);
    }
    // Also whatever of the group outlived the compositor.
    ::kill(-group, SIGKILL);
    if (!ended)
        ::waitpid(group, nullptr, 0);
    m_pid = -1;
    m_socket.clear();
    m_ipcSocket.clear();
    return ended;
}

bool SwayDesktop::isRunning()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid) {
        m_pid = -1;
        return false;
    }
    return true;
}

QString SwayDesktop::logTail()
{
    QFile file(m_runtime.path() + QStringLiteral("/compositor.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(4000)) : QString();
}

QByteArray SwayDesktop::swaymsg(const QStringList &arguments) const
{
    if (m_ipcSocket.isEmpty())
        return QByteArray();
    QProcess process;
    process.start(QStringLiteral("swaymsg"), QStringList{QStringLiteral("-s"), m_ipcSocket} + arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

QHash<QString, QRect> SwayDesktop::windowFrames() const
{
    QList<QJsonObject> views;
    collectViews(QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")})).object(), views);
    QHash<QString, QRect> frames;
    for (const QJsonObject &view : qAsConst(views))
        frames.insert(view.value(QLatin1String("name")).toString(), rectOf(view));
    return frames;
}

QString SwayDesktop::window(const QString &title)
{
    return windowFrames().contains(title) ? title : QString();
}

QRect SwayDesktop::frame(const QString &window)
{
    return windowFrames().value(window);
}

QRect SwayDesktop::screen()
{
    const QJsonArray outputs = QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_outputs")})).array();
    return outputs.isEmpty() ? QRect() : rectOf(outputs.first().toObject());
}

QImage SwayDesktop::screenshot()
{
    QProcess grim;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
    grim.setProcessEnvironment(environment);
    // PPM: no compression to wait for.
    grim.start(QStringLiteral("grim"), {QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")});
    if (!grim.waitForFinished(10000)) {
        grim.kill();
        grim.waitForFinished();
        return QImage();
    }
    return QImage::fromData(grim.readAllStandardOutput(), "PPM");
}

/*
 * Runs sway nested in an X server of its own and answers window and screen questions by running
 * swaymsg against sway's IPC socket and parsing the JSON it prints. start() writes a config,
 * prepares the folder, launches sway with a fixed environment, then waits until both its Wayland
 * socket and its IPC socket appear in that folder. Those two paths are the state that swaymsg()
 * and screenshot() depend on. stop() clears them, so queries after it return nothing.
 */
#include "swaydesktop.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

namespace {

// Every view floats so it keeps the size it asks for. Borders are off so a view's rect is its
// content. Focus stays where clicks put it instead of following the pointer.
const char swayConfig[] = "xwayland disable\n"
                          "output * resolution 1280x1024\n"
                          "default_border none\n"
                          "default_floating_border none\n"
                          "focus_follows_mouse no\n"
                          "for_window [app_id=\".*\"] floating enable\n";

// Missing keys read as 0, so a node without "rect" gives an empty QRect at the origin.
QRect rectOf(const QJsonObject &node)
{
    const QJsonObject rect = node.value(QLatin1String("rect")).toObject();
    return QRect(rect.value(QLatin1String("x")).toInt(), rect.value(QLatin1String("y")).toInt(),
                 rect.value(QLatin1String("width")).toInt(), rect.value(QLatin1String("height")).toInt());
}

// Views (they have an app id or a process) under node, depth first.
void collectViews(const QJsonObject &node, QList<QJsonObject> &views)
{
    // Only nodes with a pid are kept; outputs and workspaces are walked only for their children.
    if (node.contains(QLatin1String("pid")))
        views << node;
    // Both tiled and floating children are visited; with every window floating, views turn up
    // under floating_nodes.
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

QString SwayDesktop::missing() const
{
    return missingProgram({QStringLiteral("sway"), QStringLiteral("swaymsg"), QStringLiteral("grim"), QStringLiteral("Xvfb"),
                           QStringLiteral("xdotool")},
                          true);
}

bool SwayDesktop::start()
{
    // A repeated start() first ends any sway and X server left from an earlier one.
    stop();
    const QString config = m_folder.filePath(QStringLiteral("sway.conf"));
    QFile file(config);
    // The X server must run first, as sway's x11 backend opens its window on m_display.
    if (!startXServer() || !file.open(QIODevice::WriteOnly) || file.write(swayConfig) < 0)
        return false;
    file.close();
    // The folder stays closed to others, as a runtime folder must be.
    if (::geteuid() == 0 && ::chown(QFile::encodeName(m_folder.path()).constData(), 65534, 65534) != 0)
        return false;
    // A fresh environment holding only these variables, so nothing from the test's own session,
    // such as another WAYLAND_DISPLAY, reaches sway.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    environment.insert(QStringLiteral("HOME"), m_folder.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("x11"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    if (!m_sway.start(QStringLiteral("sway"), {QStringLiteral("-c"), config}, m_folder.filePath(QStringLiteral("compositor")),
                      environment, true))
        return false;
    const QDir folder(m_folder.path());
    // Polls for up to 15 s. QDir::System is needed because sockets are not regular files. The
    // first match of each pattern is taken.
    return m_sway.waitFor([&]() {
        const QStringList sockets = folder.entryList({QStringLiteral("wayland-*")}, QDir::System);
        const QStringList ipc = folder.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
        if (sockets.isEmpty() || ipc.isEmpty())
            return false;
        m_socket = folder.filePath(sockets.first());
        m_ipcSocket = folder.filePath(ipc.first());
        return true;
    }, 15000);
}

bool SwayDesktop::stop()
{
    m_socket.clear();
    m_ipcSocket.clear();
    // Both are stopped even if the first fails, sway before the X server it draws into; the result
    // is true only when both succeed.
    const bool sway = m_sway.stop();
    return m_server.stop() && sway;
}

QByteArray SwayDesktop::swaymsg(const QStringList &arguments) const
{
    // Without an IPC socket the output is empty and parses as an empty JSON document, so callers
    // see no windows and a null screen.
    return m_ipcSocket.isEmpty() ? QByteArray()
                                 : output(QStringLiteral("swaymsg"), QStringList{QStringLiteral("-s"), m_ipcSocket} + arguments);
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
    // The title itself serves as the window's handle for frame().
    return windowFrames().contains(title) ? title : QString();
}

QRect SwayDesktop::frame(const QString &window)
{
    return windowFrames().value(window);
}

QRect SwayDesktop::screen()
{
    const QJsonArray outputs = QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_outputs")})).array();
    // Only the first output's rect is used.
    return outputs.isEmpty() ? QRect() : rectOf(outputs.first().toObject());
}

QImage SwayDesktop::screenshot()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // grim finds sway through the socket's absolute path and writes the image to standard output
    // ("-").
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
    // PPM: no compression to wait for.
    return QImage::fromData(output(QStringLiteral("grim"), {QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")}, environment),
                            "PPM");
}

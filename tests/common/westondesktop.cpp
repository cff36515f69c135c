/*
 * Runs weston headless with the size screen() reports and waits for its socket. Screenshots come
 * from running weston-screenshooter in an emptied folder and loading the PNG it leaves there.
 */
#include "westondesktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

WestonDesktop::WestonDesktop(QObject *parent)
    : Desktop(QStringLiteral("weston"), Screenshots, parent)
{
}

QString WestonDesktop::missing() const
{
    return missingProgram({QStringLiteral("weston"), QStringLiteral("weston-screenshooter")}, true);
}

bool WestonDesktop::start()
{
    // The socket must be named before weston is told to use it.
    nameSocket();
    // The output size handed to weston comes from the base class's screen().
    const QRect output = screen();
    if (!m_weston.start(QStringLiteral("weston"),
                        {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--use-pixman"),
                         QStringLiteral("--socket=") + m_socket, QStringLiteral("--idle-time=0"),
                         QStringLiteral("--width=%1").arg(output.width()), QStringLiteral("--height=%1").arg(output.height()),
                         QStringLiteral("--debug")},
                        m_folder.filePath(QStringLiteral("weston"))))
        return false;
    return waitForSocket(m_weston);
}

QImage WestonDesktop::screenshot()
{
    // --debug lets any client take one; it lands in the working folder.
    const QString folder = m_folder.filePath(QStringLiteral("shot"));
    // Emptied first so that the only PNG found is the new one.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
    output(QStringLiteral("weston-screenshooter"), QStringList(), environment, folder);
    const QStringList shots = QDir(folder).entryList({QStringLiteral("*.png")});
    // A null image when the screenshooter wrote nothing; with several PNGs, the first in the
    // listing is used.
    return shots.isEmpty() ? QImage() : QImage(QDir(folder).filePath(shots.first()));
}

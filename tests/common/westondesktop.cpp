#include "westondesktop.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

WestonDesktop::WestonDesktop(QObject *parent)
    : Desktop(QStringLiteral("weston"), Screenshots, parent)
{
    m_weston.setProcessChannelMode(QProcess::MergedChannels);
}

WestonDesktop::~WestonDesktop()
{
    stop();
}

QString WestonDesktop::missing() const
{
    for (const char *program : {"weston", "weston-screenshooter"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return QString::fromLatin1(program);
    }
    return missingWaylandPlatform();
}

QList<QPair<QByteArray, QByteArray>> WestonDesktop::environment() const
{
    return {{"WAYLAND_DISPLAY", m_socket.toUtf8()}, {"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", QByteArray()}};
}

bool WestonDesktop::start()
{
    stop();
    m_socket = QStringLiteral("tradory-weston-%1").arg(QCoreApplication::applicationPid());
    const QRect output = screen();
    m_weston.start(QStringLiteral("weston"),
                   {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--use-pixman"),
                    QStringLiteral("--socket=") + m_socket, QStringLiteral("--idle-time=0"),
                    QStringLiteral("--width=%1").arg(output.width()), QStringLiteral("--height=%1").arg(output.height()),
                    QStringLiteral("--debug")});
    if (!m_weston.waitForStarted())
        return false;
    m_pid = m_weston.processId();
    const QString socketPath = qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + m_socket;
    return QTest::qWaitFor([&]() { return QFileInfo::exists(socketPath); }, 10000);
}

bool WestonDesktop::stop()
{
    if (m_weston.state() == QProcess::NotRunning)
        return true;
    m_weston.terminate();
    if (m_weston.waitForFinished(5000))
        return true;
    m_weston.kill();
    m_weston.waitForFinished(5000);
    return false;
}

QImage WestonDesktop::screenshot()
{
    // --debug lets any client take one; it lands in the working folder.
    QTemporaryDir folder;
    QProcess shooter;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
    shooter.setProcessEnvironment(environment);
    shooter.setWorkingDirectory(folder.path());
    shooter.start(QStringLiteral("weston-screenshooter"), QStringList());
    if (!shooter.waitForFinished(10000)) {
        shooter.kill();
        shooter.waitForFinished();
        return QImage();
    }
    const QStringList shots = QDir(folder.path()).entryList({QStringLiteral("*.png")});
    return shots.isEmpty() ? QImage() : QImage(folder.filePath(shots.first()));
}

/*
 * Builds AF_UNIX addresses from paths and opens raw stream sockets without Qt: connectTo() gives a
 * client descriptor, and leaveStale() leaves a socket node that nobody listens on.
 */
#include "unixsocket.h"

#include <QFile>

#include <cerrno>
#include <unistd.h>

sockaddr_un UnixSocket::address(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path longer than sun_path is cut short; qstrncpy always ends the copy with a null byte.
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
    return address;
}

int UnixSocket::connectTo(const QString &path, int flags)
{
    const sockaddr_un to = address(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | flags, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0)
        return fd;
    const int error = errno;  // EAGAIN tells a full queue; close() must not hide it
    ::close(fd);
    errno = error;
    return -1;
}

bool UnixSocket::leaveStale(const QString &path)
{
    const sockaddr_un at = address(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding creates the node. Closing without listen() leaves it behind, so later connects are
    // refused. The bind fails if the path already exists.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&at), sizeof at) == 0;
    ::close(fd);
    return bound;
}

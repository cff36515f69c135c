#pragma once

#include <QString>

#include <sys/socket.h>
#include <sys/un.h>

// Local sockets below Qt, for peers that must act before an event loop runs
// or leave behind what a killed server leaves.
namespace UnixSocket {

sockaddr_un address(const QString &path);
// A connected descriptor, or -1; type flags as socket() takes them.
int connectTo(const QString &path, int flags = 0);
// A socket node at path that nobody listens on.
bool leaveStale(const QString &path);

} // namespace UnixSocket

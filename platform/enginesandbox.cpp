#include "enginesandbox.h"

#include <cerrno>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A process with threads may not enter a new user namespace, and a failed
// try would leave this one changed anyway: a child of its own tries it.
bool canCreateSandboxNamespaces()
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET) == 0 ? 0 : 1);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

QString EngineSandbox::whyUnavailable()
{
    if (::geteuid() == 0)
        return QStringLiteral("running as root");
    if (!canCreateSandboxNamespaces())
        return QStringLiteral("this system does not let an ordinary user create namespaces");
    return QString();
}

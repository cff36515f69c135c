#include "regularfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

bool openDescriptor(QFile &file, const QString &path, int flags, QIODevice::OpenMode mode, QString *error,
                    Access access = Access::Shared)
{
    file.close();
    const QByteArray native = QFile::encodeName(path);
    // Shared files get what the user's umask leaves of 0666, as QFile gives:
    // the launcher may run as another user than the one reading.
    const mode_t created = access == Access::Private ? 0600 : 0666;
    struct stat st;
    const int fd = openDescriptorAt(AT_FDCWD, native, flags, created, &st);
    if (fd < 0) {
        setError(error, errno == EINVAL ? QStringLiteral("not a regular file")
                                        : QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // A private file made readable to others by an earlier version is closed
    // to them now, before anything is written.
    if (access == Access::Private && (st.st_mode & 077) != 0)
        fchmod(fd, 0600);
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        setError(error, file.errorString());
        return false;
    }
    return true;
}

} // namespace

int openDescriptorAt(int folder, const QByteArray &name, int flags, mode_t mode, struct stat *info)
{
    const int fd = ::openat(folder, name.constData(), flags | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    if (::fstat(fd, info) != 0 || !S_ISREG(info->st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    // Regular files ignore the flag; it only had to keep open() from waiting.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool openForReading(QFile &file, const QString &path, QString *error)
{
    return openDescriptor(file, path, O_RDONLY, QIODevice::ReadOnly | QIODevice::Unbuffered, error);
}

bool openForAppending(QFile &file, const QString &path, bool truncate, QString *error, Access access)
{
    const int flags = O_WRONLY | O_APPEND | O_CREAT | (truncate ? O_TRUNC : 0);
    return openDescriptor(file, path, flags, QIODevice::WriteOnly | QIODevice::Append, error, access);
}

} // namespace RegularFile

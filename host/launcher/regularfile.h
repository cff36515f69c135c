#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/types.h>

struct stat;

// Opens files that others can put something else in place of. open() on a
// FIFO waits for its other end, so it would hang the thread that asked, and
// a link would send our writes to wherever it points: these functions never
// wait, never follow a link in the last part of the path, and accept regular
// files only (the type is checked on the open handle, not on the path, so
// nothing can be swapped in between).
namespace RegularFile {

// The descriptor of the regular file name names in folder (a folder's
// descriptor, or AT_FDCWD), opened with flags and, when created, mode;
// info gets what the open handle is. -1 with errno set when it cannot be
// opened so, EINVAL when it is no regular file.
int openDescriptorAt(int folder, const QByteArray &name, int flags, mode_t mode, struct stat *info);

// Read-only and unbuffered; false when the path is missing or no regular file.
bool openForReading(QFile &file, const QString &path, QString *error = nullptr);

// Who may read a file opened for appending: Shared is 0666 less the umask
// (another user may read what the program writes there); Private is the
// user alone (0600), also for a file that was there before.
enum class Access { Shared, Private };

// Write-only, appending, created when missing; truncate empties an existing
// file first.
bool openForAppending(QFile &file, const QString &path, bool truncate = false, QString *error = nullptr,
                      Access access = Access::Shared);

} // namespace RegularFile

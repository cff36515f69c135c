/*
 * Writes and reads whole files through QFile, reporting failure as false or as an empty array.
 */
#include "testfiles.h"

#include <QFile>

bool TestFiles::write(const QString &path, const QByteArray &data, QIODevice::OpenMode mode)
{
    QFile file(path);
    // A short write counts as failure, and so does a failed flush.
    return file.open(mode) && file.write(data) == data.size() && file.flush();
}

QByteArray TestFiles::read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

// Whole files written and read in one call.
namespace TestFiles {

bool write(const QString &path, const QByteArray &data,
           QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Truncate);
// Empty when the file cannot be read.
QByteArray read(const QString &path);

} // namespace TestFiles

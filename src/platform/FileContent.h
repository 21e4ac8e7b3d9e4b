#pragma once

#include <QByteArray>
#include <QString>

// Writes all the bytes to the open file, going on after interrupted or partial writes.
// Returns 0, or the errno that stopped it (EIO for a write that wrote nothing).
int WriteAll(int fd, const QByteArray& bytes);

// The whole content of the file. Throws the permission-denied failure (70) when reading it
// is refused and the path/file access failure (75) for any other reason, described by the
// system's reason and the path.
QByteArray ReadFileOrFail(const QString& path);

#pragma once

#include <QString>
#include <QStringList>

// The names (no folder part) of the files in one folder that match the wildcard pattern and
// can be opened, in natural order. Hidden files count; folders, pipes, sockets and devices
// never do. The folder may be given with or without a trailing separator. A folder that
// cannot be listed gives an empty list.
QStringList ListMatchingFiles(const QString& folder, const QString& pattern);

// True when the path, links followed, is a regular file that can be opened for reading.
// Nothing is read; the file is closed at once.
bool IsAccessibleFile(const QString& path);

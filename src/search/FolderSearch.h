#pragma once

#include <QString>
#include <QStringList>

struct dirent;

// The names (no folder part) of the files in one folder that match the wildcard pattern and
// can be opened, in natural order. Hidden files count; folders, pipes, sockets and devices
// never do. The folder may be given with or without a trailing separator. A folder that
// cannot be listed gives an empty list.
QStringList ListMatchingFiles(const QString& folder, const QString& pattern);

// The test of ListMatchingFiles for one entry of an open folder (the descriptor): true, with
// the entry's name, when the name matches the pattern and the file can be opened.
bool IsMatchingFileEntry(int folderFd, const dirent& entry, const QString& pattern, QString& name);

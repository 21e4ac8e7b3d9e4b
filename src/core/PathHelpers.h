#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

// Small stateless helpers on path texts. They work on the characters, with the separator
// as a parameter: the native one by default, the backslash for Windows-style paths.

inline QChar NativeSeparator() {
    return QDir::separator();
}

// True when the path names something whose modification time can be read; never fails.
bool FileExists(const QString& path);
// True when the path, links followed, is a folder; never fails.
bool FolderExists(const QString& path);

// Up to and including the last separator; empty when there is none.
QString GetFolderPart(const QString& path, QChar separator = NativeSeparator());
// After the last separator; the whole path when there is none.
QString GetFileNamePart(const QString& path, QChar separator = NativeSeparator());

// Turns doubled separators into single ones (a run of 3 or 4 becomes 2, pairs not
// overlapping). With the backslash, a path beginning with separators keeps exactly two of
// them (a network path); other separators have no such form.
QString CollapseBackslashes(const QString& path, QChar separator = NativeSeparator());

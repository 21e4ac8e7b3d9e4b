#pragma once

#include <QString>

// File attribute bits as the program tests them. On this platform: folder when the path,
// links followed, is a folder; archive when it is a regular file; reparse point when the
// path itself is a symbolic link; hidden when the name begins with "."; read-only when the
// owner may not write. System is never set.
namespace FileAttribute {
inline constexpr int ReadOnly = 1;
inline constexpr int Hidden = 2;
inline constexpr int System = 4;
inline constexpr int Folder = 16;
inline constexpr int Archive = 32;
inline constexpr int ReparsePoint = 1024;
} // namespace FileAttribute

// The attribute value of a path. Throws the file-not-found failure (53) when nothing is
// there.
int GetAttr(const QString& path);
